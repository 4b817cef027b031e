#pragma once

#include "common/FileError.h"

#include <string>
#include <variant>
#include <vector>

// SQLite's own check of a database file; the problems it names, empty when
// it holds.
std::vector<std::string> CheckDatabase(const std::string& path);
