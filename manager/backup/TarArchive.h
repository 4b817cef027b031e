#pragma once

#include "common/FileError.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <variant>
#include <vector>

// One file of an archive: its name inside it ("Ports.txt",
// "articles/shop.dbf") and its bytes.
struct ArchiveMember {
    std::string Name;
    std::string Bytes;
    std::time_t Modified = 0;
};

// The backups are plain POSIX (ustar) tar files, uncompressed: `tar -tf`
// lists one and `tar -xf` unpacks it with no tool of ours. The station
// writes and reads only what it needs of the format (regular files, names
// of up to 100 bytes after a folder part of up to 155), and keeps its own checksums in a member of
// the archive (see BackupArchive.h), since tar checks only its headers.
namespace TarArchive {

// The archive's bytes: each member's 512-byte header and its data padded to
// 512, then two zero blocks. Every name must pass SafeName.
std::string Write(const std::vector<ArchiveMember>& members);

// The members of an archive's bytes; an error names what is wrong (a header
// whose checksum fails, a member cut short, a name that would leave the
// folder it is unpacked into).
std::variant<std::vector<ArchiveMember>, std::string> Read(const std::string& bytes);

// Whether a member name may be written and unpacked: relative, no "." or
// ".." parts, and within ustar's name and prefix fields.
bool SafeName(const std::string& name);

} // namespace TarArchive
