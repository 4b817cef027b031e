#pragma once

#include "common/FileError.h"

#include <optional>
#include <string>
#include <string_view>

struct EcrConfigImage;

// The stock counters live beside the data file, in a file of the same name
// with the extension ".inv". Only the file name's own extension is replaced:
// a dot in a directory name ("/data.v2/shop.dat", "~/.config/...") must not
// send the counters to another file.
std::string InventoryFileName(std::string_view dataFileName);

// Stock of PLUs 1..PluInUse, one signed number a line.
std::string FormatInventoryFile(const EcrConfigImage& image);

// Sets Stock of every PLU to 0, then reads PLUs 1..PluInUse from the content;
// a short file leaves the rest at 0. A bad number is an error, and then the
// image's stock is not to be trusted (the caller reads into a copy).
std::optional<FileError> ParseInventoryFile(std::string_view content, const std::string& fileName,
                                            EcrConfigImage& image);
