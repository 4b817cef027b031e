#pragma once

#include "common/FileError.h"

#include <optional>
#include <string>

struct EcrConfigImage;

// The whole image as a configuration data file, CR LF line ends, in the
// order the loader expects (PLUs 1..PluInUse last, their count implied).
std::string FormatDataFile(const EcrConfigImage& image);

// Saves the image to `path`, replacing what is there without asking: the
// data file, whole or not at all, then - when the image holds stock counters
// read from a register - the inventory file beside it. Modified is cleared
// once the data file is in place, StockPresent once the inventory file is.
// An error names the file that failed: when that is the inventory file, the
// data file had already been written.
std::optional<FileError> WriteDataFile(const std::string& path, EcrConfigImage& image);
