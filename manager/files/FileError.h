#pragma once

#include <string>

// What went wrong with a file and where, in words the operator can act on.
// Line is 0 when the fault is not tied to a line (the file would not open,
// a write failed).
struct FileError {
    std::string File;
    int Line = 0;
    std::string Message;

    // "shop.dat, line 12: Invalid numeric input"
    std::string Describe() const;
};
