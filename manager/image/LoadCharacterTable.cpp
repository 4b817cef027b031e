/*
 * Reads the character table file and sums up in one operator message why it is not complete: it
 * cannot be read, it has fewer than 256 lines, or a line has no character code. The table is built
 * from whatever lines were read, so a partial file still gives a usable table.
 */
#include "image/LoadCharacterTable.h"

#include "common/TextLines.h"
#include "common/WholeFile.h"

CharacterTableLoad LoadCharacterTable(const std::string& path) {
    CharacterTableLoad result;
    auto content = ReadWholeFile(path);
    if (!std::holds_alternative<std::string>(content)) {
        result.Problem = "Character table " + path + " cannot be read (" +
                         std::get<FileError>(content).Message +
                         "): texts are sent to the registers as blanks.";
        return result;
    }
    const std::string& text = std::get<std::string>(content);
    auto lines = SplitTextLines(text);
    result.Table = CharacterTable::FromLines(lines);
    const int lineCount = static_cast<int>(lines.size());
    // A short file is reported in place of any bad line, so only one problem is ever shown.
    if (lineCount < CharacterTable::Size) {
        result.Problem = "Character table " + path + " is short (" + std::to_string(lineCount) +
                         " of 256 lines): the missing characters are sent as blanks.";
    } else if (result.Table.FirstBadLine() >= 0) {
        result.Problem = "Character table " + path + ", line " +
                         std::to_string(result.Table.FirstBadLine() + 1) +
                         ": no character code; such characters are sent as blanks.";
    }
    result.Complete = result.Problem.empty();
    return result;
}
