#pragma once

#include <string>

// The full name a data file named on the command line is saved under: made
// absolute, and with ".dat" when the name itself has no extension, as the
// window's save dialog does with its data-file filter selected.
std::string DataFileName(const std::string& given);
