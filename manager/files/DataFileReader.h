#pragma once

#include "common/FileError.h"

#include <optional>
#include <string>
#include <string_view>

struct EcrConfigImage;

// Loads a configuration data file and its inventory file into the image.
// The whole file is read into a copy first; only a complete read replaces the
// image, so a missing, damaged or short file leaves the image exactly as it
// was. On success Modified and StockPresent are cleared. A data file that
// would not open gives an error marked NotOpened; a missing inventory file
// is no error (the stock is then unknown, all 0).
std::optional<FileError> ReadDataFile(const std::string& path, EcrConfigImage& image);

// The parse alone, from content in memory; the inventory is not touched.
// On failure `image` holds a partial load and must be thrown away.
std::optional<FileError> ParseDataFile(std::string_view content, const std::string& fileName,
                                       EcrConfigImage& image);
