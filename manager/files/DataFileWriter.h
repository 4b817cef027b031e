#pragma once

#include <string>

struct EcrConfigImage;

// The whole image as a configuration data file, CR LF line ends, in the
// order the loader expects (PLUs 1..PluInUse last, their count implied).
std::string FormatDataFile(const EcrConfigImage& image);
