/*
 * Fills a CaptionTable, in order, from the lines of a translation file. Each usable line gives the
 * text between its first and last apostrophe.
 */
#include "files/LoadCaptions.h"

#include "common/CaptionTable.h"
#include "common/TextLines.h"
#include "common/WholeFile.h"

void LoadCaptionsFromText(CaptionTable& captions, std::string_view content) {
    int entry = 0;
    for (std::string_view line : SplitTextLines(content)) {
        // Lines beyond CaptionTable::Count entries are ignored.
        if (entry >= CaptionTable::Count) break;
        std::size_t first = line.find('\'');
        // The closing apostrophe is looked for only after the first one, so "x 'Save 'as'" gives
        // "Save 'as", and a line with a single apostrophe is skipped.
        if (first == std::string_view::npos || line.size() < 3) continue;
        std::string_view rest = line.substr(first + 1);
        std::size_t last = rest.rfind('\'');
        if (last == std::string_view::npos) continue;
        captions.SetCaption(entry, std::string(rest.substr(0, last)));
        ++entry;
    }
}

bool LoadCaptions(CaptionTable& captions, const std::string& path) {
    auto content = ReadWholeFile(path);
    if (!std::holds_alternative<std::string>(content)) return false;
    LoadCaptionsFromText(captions, std::get<std::string>(content));
    return true;
}
