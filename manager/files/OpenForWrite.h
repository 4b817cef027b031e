#pragma once

#include "files/AtomicFileWriter.h"
#include "files/FileError.h"

#include <memory>
#include <optional>
#include <string>

class OperatorInterface;

struct OpenForWriteResult {
    std::unique_ptr<AtomicFileWriter> File; // null when declined or failed
    std::optional<FileError> Error;         // set when the file cannot be made
};

// Asks "Overwrite <name> ?" when the file exists. The old file stays on disk
// until the new one has been written whole (AtomicFileWriter::Commit).
OpenForWriteResult OpenForWrite(const std::string& name, OperatorInterface& ui);
