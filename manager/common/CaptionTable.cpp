/*
 * Keeps the caption texts, which start as copies of the built-in English texts and are replaced
 * one at a time. An index outside 0 to Count-1 is ignored on write and reads as empty.
 */
#include "common/CaptionTable.h"

#include "common/BuiltInCaptions.h"

#include <utility>

CaptionTable::CaptionTable() {
    const auto& builtIn = BuiltInCaptions();
    for (int n = 0; n < Count; ++n)
        entries_[static_cast<std::size_t>(n)] = std::string(builtIn[static_cast<std::size_t>(n)]);
}

const std::string& CaptionTable::Caption(int n) const {
    static const std::string none;
    if (n < 0 || n >= Count) return none;
    return entries_[static_cast<std::size_t>(n)];
}

void CaptionTable::SetCaption(int n, std::string text) {
    if (n < 0 || n >= Count) return;
    entries_[static_cast<std::size_t>(n)] = std::move(text);
}
