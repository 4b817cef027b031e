/*
 * Appends each flagged register number with ", " and turns the last comma into a period: registers
 * 1 and 3 give "1, 3. ".
 */
#include "engine/EcrListText.h"

std::string EcrListText(const std::string& caption, const EcrFlags& flags) {
    std::string text = caption;
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        if (flags[ecr])
            text += std::to_string(ecr) + ", ";
    if (text.size() >= 2)
        text[text.size() - 2] = '.';
    return text;
}
