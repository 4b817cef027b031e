#pragma once

#include <optional>
#include <string>
#include <string_view>

struct EcrConfigImage;
struct EcrModel;

// The model-parameter line that opens a data file and "Default.txt":
// "RevX " and fifteen values. Files of earlier revisions ("RevT", "RevP",
// "RevR") carry only the first six, and their marker implies the rest.
//
// Applies the line to the image's model (and trims PluInUse to the new
// PluCount). A line whose counts would not fit the image's tables, or whose
// values 7 to 15 are present but no whole numbers, is refused as a whole:
// the image is left as it was and the message says why.
std::optional<std::string> ParseModelLine(std::string_view line, EcrConfigImage& image);

// The line as the station writes it. Defaults keep the fiscal flag as 0, so
// that a start never assumes a fiscal register before one has said so.
std::string FormatModelLine(const EcrModel& model, bool fiscalAsZero);
