#pragma once

#include <string>

// The full name of a data file named on the command line, to load or save:
// made absolute, and with ".dat" when the name itself has no extension, as
// the window's file dialogs do with their data-file filter selected.
std::string DataFileName(const std::string& given);
