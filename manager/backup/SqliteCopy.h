#pragma once

#include "common/FileError.h"

#include <string>
#include <variant>
#include <vector>

// The history database copied while the station may be writing to it:
// SQLite's online backup takes a consistent snapshot, page by page, and
// starts again when a write comes in between. The copy's bytes.
std::variant<std::string, FileError> SnapshotDatabase(const std::string& path);

// SQLite's own check of a database file; the problems it names, empty when
// it holds.
std::vector<std::string> CheckDatabase(const std::string& path);
