#include "browse/ConditionText.h"

std::string QuoteIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string ConditionRefusal(std::string_view reason) {
    return "Only a condition is allowed in the filter: " + std::string(reason);
}

namespace {

// Where the token starting at `at` ends, for the tokens inside which brackets
// and semicolons mean nothing; `at` itself when no such token starts there.
// Unterminated ones run to the end, as the engine reads them.
std::size_t SkipOpaque(std::string_view text, std::size_t at) {
    const char c = text[at];
    const auto endAfter = [&](std::string_view closing, std::size_t from) {
        const std::size_t end = text.find(closing, from);
        return end == std::string_view::npos ? text.size() : end + closing.size();
    };
    switch (c) {
    case '\'':
    case '"':
    case '`':
        // A doubled quote inside is one quote character, which the next
        // round of the caller's loop starts again: the same result.
        return endAfter(std::string_view(&text[at], 1), at + 1);
    case '[':
        return endAfter("]", at + 1);
    case '-':
        return text.substr(at, 2) == "--" ? endAfter("\n", at + 2) : at;
    case '/':
        return text.substr(at, 2) == "/*" ? endAfter("*/", at + 2) : at;
    default:
        return at;
    }
}

} // namespace

std::optional<std::string> ConditionShapeRefusal(std::string_view condition) {
    int depth = 0;
    std::size_t at = 0;
    while (at < condition.size()) {
        const std::size_t skipped = SkipOpaque(condition, at);
        if (skipped != at) {
            at = skipped;
            continue;
        }
        switch (condition[at]) {
        case ';':
            return ConditionRefusal("the \";\" would start a second statement");
        case '\0':
            return ConditionRefusal("it holds a NUL character");
        case '(':
            ++depth;
            break;
        case ')':
            if (depth == 0) return ConditionRefusal("it closes a bracket it did not open");
            --depth;
            break;
        default:
            break;
        }
        ++at;
    }
    return std::nullopt;
}
