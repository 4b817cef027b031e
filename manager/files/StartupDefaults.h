#pragma once

#include "common/FileError.h"

#include <optional>
#include <string>

struct EcrConfigImage;

// What carries over from one run to the next besides the model parameters.
// Directories are held with their trailing separator.
struct StartupDefaults {
    std::string dataDir; // the program's directory; the files below live there
    std::string articleDir;
    std::string articleTable;
    std::string configDir;
    std::string reportDir;
    std::string receiptFontName = "CourierCTT";
    // First line of "Font.ini": the font the font dialog starts with.
    std::string fontDialogFontName;

    // Start values before "Default.txt" is read.
    static StartupDefaults ForProgramDirectory(const std::string& programDir);
};

// Reads "Default.txt" (and "Font.ini") from defaults.dataDir. A missing file
// keeps every start value without a word. A model line that does not fit the
// image's tables is not applied; the message says so (the other lines still
// count).
std::optional<std::string> ReadDefaults(StartupDefaults& defaults, EcrConfigImage& image);

// Writes the six lines of "Default.txt", the fiscal flag always as 0.
std::optional<FileError> WriteDefaults(const StartupDefaults& defaults,
                                       const EcrConfigImage& image);

std::string FormatDefaults(const StartupDefaults& defaults, const EcrConfigImage& image);
