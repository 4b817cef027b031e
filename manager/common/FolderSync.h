#pragma once

#include "common/FileError.h"

#include <optional>
#include <string>

// Puts the folder that holds `path` on disk, so that a name just created or
// renamed there survives a power cut. The error names `path`.
std::optional<FileError> SyncFolderOf(const std::string& path);
