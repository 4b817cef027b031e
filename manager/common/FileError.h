#pragma once

#include <string>

// What went wrong with a file and where, in words the operator can act on.
// Line is 0 when the fault is not tied to a line (the file would not open,
// a write failed).
struct FileError {
    std::string File;
    int Line = 0;
    std::string Message;
    // The file would not open at all (missing, or not readable), as opposed
    // to one that failed while being read or whose content is wrong: the
    // station tells the operator the first in words of its own.
    bool NotOpened = false;

    // "shop.dat, line 12: Invalid numeric input"
    std::string Describe() const;
};
