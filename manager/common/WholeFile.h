#pragma once

#include "common/FileError.h"

#include <optional>
#include <string>
#include <variant>

// Reads a whole file as bytes. The station's files are small (a data file of
// 3500 PLUs is under 200 kB), and parsing from memory keeps every reader free
// of stream states.
// A file that could not be opened at all gives an error marked NotOpened.
std::variant<std::string, FileError> ReadWholeFile(const std::string& path);

bool FileExists(const std::string& path);

// The file a path names once its symbolic links are followed (at most 40, as
// the system allows); the path itself when it names no link. The last link
// may lead nowhere yet: the name it leads to is given.
std::string FollowLinks(const std::string& path);

// The runtime's words for the last system error, as the operator sees them.
std::string SystemErrorText(int errorNumber);
