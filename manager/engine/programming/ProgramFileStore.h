#pragma once

#include "common/FileError.h"
#include "image/EcrRecord.h"
#include "image/programming/ProgrammingFile.h"

#include <string>
#include <variant>
#include <vector>

// "prog1.out": each command's lines are written whole (a full disk leaves no
// half file to be played) and read back, so that what is sent is what the
// file holds. A line is read back as at most 50 characters, a record's size.
std::variant<std::vector<EcrRecord>, FileError> StoreProgrammingFile(const std::string& path,
                                                                     const ProgrammingFile& file);
