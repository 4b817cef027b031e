/*
 * Reads values from a request: Param returns the first parameter with a given name and Cookie
 * picks one cookie out of the Cookie header. Both give an empty string when nothing matches.
 */
#include "web/WebExchange.h"

std::string WebRequest::Param(const std::string& name) const {
    for (const auto& [key, value] : Params)
        if (key == name) return value;
    return {};
}

// Looks up the lowercase "cookie" key, splits it on ';', skips leading spaces and matches the name
// exactly. In "a=1; ab=2", asking for "ab" returns "2", and a segment without '=' is passed over.
std::string WebRequest::Cookie(const std::string& name) const {
    const auto found = Headers.find("cookie");
    if (found == Headers.end()) return {};
    const std::string& line = found->second;
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t end = line.find(';', at);
        if (end == std::string::npos) end = line.size();
        std::size_t start = line.find_first_not_of(' ', at);
        if (start < end) {
            const std::size_t equals = line.find('=', start);
            if (equals < end && line.compare(start, equals - start, name) == 0 &&
                equals - start == name.size())
                return line.substr(equals + 1, end - equals - 1);
        }
        at = end + 1;
    }
    return {};
}
