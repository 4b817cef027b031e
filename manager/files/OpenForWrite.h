#pragma once

#include "common/FileError.h"
#include "files/AtomicFileWriter.h"

#include <memory>
#include <optional>
#include <string>

class OperatorInterface;

struct OpenForWriteResult {
    std::unique_ptr<AtomicFileWriter> File; // null when declined or failed
    std::optional<FileError> Error;         // set when the file cannot be made
};

// Asks "Overwrite <name> ?" when a file of that name can be opened for
// reading; true when there is none or the answer is Yes.
bool ConfirmOverwrite(const std::string& name, OperatorInterface& ui);

// ConfirmOverwrite, then opens the file. The old file stays on disk
// until the new one has been written whole (AtomicFileWriter::Commit).
OpenForWriteResult OpenForWrite(const std::string& name, OperatorInterface& ui);
