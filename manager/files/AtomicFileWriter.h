#pragma once

#include "common/FileError.h"

#include <optional>
#include <string>
#include <string_view>

// Writes a file whole or not at all: the text goes to a temporary file beside
// the target, which replaces the target only once everything is on disk. A
// full disk or a crash half-way leaves the previous file as it was. Success
// means the new file survives a power cut: its folder has been synced too.
// A symbolic link is followed: the file it names is replaced, the link stays.
// What is not a regular file (a FIFO, a terminal, a device) cannot be
// replaced by one: the text is written straight into it.
class AtomicFileWriter {
  public:
    explicit AtomicFileWriter(std::string path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file; fails when the directory is not writable.
    std::optional<FileError> Open();
    void Write(std::string_view text) { text_.append(text); }
    // Writes, flushes and puts the file in place of the target, then syncs
    // the folder. A failure of that sync is a failure of the write, though
    // the new file already stands in the old one's place.
    std::optional<FileError> Commit();

    const std::string& Path() const { return path_; }

  private:
    void Discard();
    std::optional<FileError> WriteStraight();

    std::string path_;
    // The file the path names once symbolic links are followed.
    std::string target_;
    bool straight_ = false;
    std::string tempPath_;
    std::string text_;
    int fd_ = -1;
};

// Convenience for a text made in one piece.
std::optional<FileError> WriteFileWhole(const std::string& path, std::string_view text);
