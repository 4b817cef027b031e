#include "sim/AckExpectation.h"

namespace vemo::sim {

std::string AckExpectation::replyTo(const std::string& rest) {
    if (rest.empty()) return "";
    char first = rest.front();
    char last = rest.back();
    if (first == '!' || first == 'E' || first == 'G' || last == '!' || last == '#') return "";
    if (first == '"') {
        std::string reply = rest.substr(1);
        for (char& c : reply)
            if (c == '"') c = 'I';
        return reply;
    }
    return rest;
}

std::vector<AckStep> AckExpectation::forTextLine(const std::string& line) {
    // A scanned code goes out between quotes; the station answers the code
    // with the closing quote turned into the PLU key.
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
        return {AckStep{replyTo(line), false}};
    size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
        ++digits;
    if (digits == 0 || line.back() == '!') return {AckStep{replyTo(line), false}};
    std::vector<AckStep> steps{AckStep{line.substr(0, digits), false}};
    if (digits < line.size()) steps.push_back(AckStep{replyTo(line.substr(digits)), true});
    return steps;
}

} // namespace vemo::sim
