#include "files/StartupDefaults.h"

#include "common/TextLines.h"
#include "common/WholeFile.h"
#include "files/AtomicFileWriter.h"
#include "files/ModelLine.h"
#include "image/EcrConfigImage.h"

namespace {
constexpr const char* DefaultsFileName = "Default.txt";
constexpr const char* FontFileName = "Font.ini";
} // namespace

StartupDefaults StartupDefaults::ForProgramDirectory(const std::string& programDir) {
    StartupDefaults defaults;
    defaults.dataDir = programDir;
    defaults.articleDir = programDir;
    defaults.configDir = programDir;
    defaults.reportDir = programDir;
    return defaults;
}

std::optional<std::string> ReadDefaults(StartupDefaults& defaults, EcrConfigImage& image) {
    std::optional<std::string> problem;
    const std::string path = defaults.dataDir + DefaultsFileName;
    auto content = ReadWholeFile(path);
    if (auto* text = std::get_if<std::string>(&content)) {
        const auto lines = SplitTextLines(*text);
        // Lines are numbered from 1; a line past the end reads as empty rather than failing.
        auto line = [&](std::size_t n) {
            return n <= lines.size() ? std::string(lines[n - 1]) : std::string();
        };
        // A refused model line is reported, but reading goes on, so the directories still load.
        if (auto refused = ParseModelLine(line(1), image)) problem = path + ", line 1: " + *refused;
        // The article table is named on lines 2 and 3; a file without them
        // opens no table at all.
        defaults.articleDir = line(2);
        defaults.articleTable = line(3);
        if (lines.size() >= 4) defaults.configDir = line(4);
        if (lines.size() >= 5) defaults.reportDir = line(5);
        if (lines.size() >= 6) defaults.receiptFontName = line(6);
    }
    auto font = ReadWholeFile(defaults.dataDir + FontFileName);
    if (auto* text = std::get_if<std::string>(&font)) {
        const auto lines = SplitTextLines(*text);
        // Only the first line of "Font.ini" counts, trimmed of blanks; a missing file keeps the
        // previous name.
        if (!lines.empty()) defaults.fontDialogFontName = std::string(TrimBlanks(lines.front()));
    }
    return problem;
}

std::string FormatDefaults(const StartupDefaults& defaults, const EcrConfigImage& image) {
    // The order below must match the line numbers ReadDefaults uses: 2 article directory, 3 table,
    // 4 config, 5 report, 6 receipt font. fontDialogFontName is only ever read, never written.
    std::string text = FormatModelLine(image.Model, true) + "\r\n";
    for (const std::string* value :
         {&defaults.articleDir, &defaults.articleTable, &defaults.configDir, &defaults.reportDir,
          &defaults.receiptFontName})
        text += *value + "\r\n";
    return text;
}

std::optional<FileError> WriteDefaults(const StartupDefaults& defaults,
                                       const EcrConfigImage& image) {
    return WriteFileWhole(defaults.dataDir + DefaultsFileName, FormatDefaults(defaults, image));
}
