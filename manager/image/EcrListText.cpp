/*
 * Builds the text naming the flagged registers for status lines and the report header; both public
 * overloads share one loop over registers 1 to 8, and only the named form passes a name table.
 */
#include "image/EcrListText.h"

namespace {

std::string ListText(const std::string& caption, const EcrFlags& flags,
                     const OneBasedArray<std::string, EcrCount>* names) {
    std::string text = caption;
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        if (!flags[ecr]) continue;
        text += std::to_string(ecr);
        if (names && !(*names)[ecr].empty()) text += "=" + (*names)[ecr];
        text += ", ";
    }
    // Flags 1 and 3 give the caption followed by "1, 3, ", whose last comma then becomes '.'.
    if (text.size() >= 2) text[text.size() - 2] = '.';
    return text;
}

} // namespace

std::string EcrListText(const std::string& caption, const EcrFlags& flags) {
    return ListText(caption, flags, nullptr);
}

std::string EcrListText(const std::string& caption, const EcrFlags& flags,
                        const OneBasedArray<std::string, EcrCount>& names) {
    return ListText(caption, flags, &names);
}
