/*
 * Parses whole numbers and checks a typed text against a FieldRule; FieldAccepts applies the width
 * first and then the test for the rule's kind.
 */
#include "edit/FieldRule.h"

#include <charconv>

std::optional<int64_t> WholeNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars reads a minus but not a plus, so the plus is dropped by hand and "+-3" is
        // refused: "+12" gives 12.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool FieldAccepts(const FieldRule& rule, std::string_view text) {
    // A check box's text is compared whole below, so its width is not used.
    if (static_cast<int>(text.size()) > rule.width && rule.kind != FieldKind::Check) return false;
    switch (rule.kind) {
    case FieldKind::Text:
        // A control character would end a line of the data file or a
        // programming line early.
        for (char c : text)
            if (static_cast<unsigned char>(c) < 0x20) return false;
        return true;
    case FieldKind::Digits:
        for (char c : text)
            if (c < '0' || c > '9') return false;
        return true;
    case FieldKind::Number: {
        const auto number = WholeNumber(text);
        return number && *number >= rule.min && *number <= rule.max;
    }
    case FieldKind::Check:
        return text == "0" || text == "1";
    }
    return false;
}
