/*
 * Sizes and decodes the fixed-width text records of header, trailer and message lines, all from
 * the model's line length.
 */
#include "image/LineRecord.h"

#include "image/CharacterTable.h"
#include "image/EcrModel.h"

#include <algorithm>

namespace {
std::size_t Width(int lineLen) {
    // A zero or negative line length gives width 0, so no bytes are taken.
    return lineLen > 0 ? static_cast<std::size_t>(lineLen) : 0;
}
} // namespace

std::size_t HeaderRecordSize(int lineLen) {
    return Width(lineLen);
}

std::size_t MessageRecordSize(int lineLen) {
    return Width(lineLen) + 1;
}

std::string DecodeLineRecord(std::string_view record, int lineLen, const CharacterTable& table) {
    const std::size_t width =
        std::min(Width(lineLen), static_cast<std::size_t>(EcrLimits::MaxLineLen));
    return table.DecodeText(record.substr(0, width));
}
