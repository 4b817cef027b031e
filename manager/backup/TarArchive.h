#pragma once

#include "common/FileError.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct archive;

// One file of an archive: its name inside it ("Ports.txt",
// "articles/shop.dbf") and its bytes.
struct ArchiveMember {
    std::string Name;
    std::string Bytes;
    std::time_t Modified = 0;
};

// The backups are plain POSIX (ustar) tar files, uncompressed: `tar -tf`
// lists one and `tar -xf` unpacks it with no tool of ours. They are written
// and read through libarchive; the station keeps its own checksums in a
// member of the archive (see BackupArchive.h), since tar checks only its
// headers.
namespace TarArchive {

// Writes an archive member by member, each one's bytes in pieces of any
// size after its header: the archive's memory is libarchive's block,
// whatever the size of the files.
class Writer {
  public:
    // Into an open file, written as it goes (the file stays open).
    explicit Writer(int fd);
    // Into bytes.
    explicit Writer(std::string& into);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // A member's header; its `size` bytes follow through Add. The name
    // must pass SafeName. An error says what is wrong.
    std::optional<std::string> Begin(const std::string& name, uint64_t size, std::time_t modified);
    std::optional<std::string> Add(std::string_view bytes);
    // The end mark, once the last member has all its bytes.
    std::optional<std::string> Finish();

  private:
    std::optional<std::string> EndMember();
    std::optional<std::string> Failed(const std::string& what);

  public:
    // Where the blocks go: a file or bytes; the system's error of the write
    // that failed.
    struct Sink {
        int Fd = -1;
        std::string* Into = nullptr;
        int Errno = 0;
    };

  private:
    Sink sink_;
    archive* archive_ = nullptr;
    uint64_t left_ = 0; // of the member begun
    bool inMember_ = false;
};

// Reads an archive member by member, each one's bytes in pieces: from
// memory or from an open file, whatever its size.
class Reader {
  public:
    // The bytes must outlive the reader.
    explicit Reader(std::string_view bytes);
    // From an open file (left open).
    explicit Reader(int fd);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    struct Header {
        std::string Name;
        uint64_t Size = 0;
        std::time_t Modified = 0;
    };
    // The next member's header, nullopt past the last; an error names what
    // is wrong (a damaged header, a name that would leave the folder it is
    // unpacked into, anything but a plain file).
    std::variant<std::optional<Header>, std::string> Next();
    // Up to `room` more bytes of the member: 0 once it has given them all;
    // an error when it is cut short.
    std::variant<std::size_t, std::string> Data(char* into, std::size_t room);

  private:
    archive* archive_ = nullptr;
    bool opened_ = false;
    uint64_t total_ = 0; // bytes of the whole input, when known
    uint64_t next_ = 0;  // where the next header starts
    Header member_;
    uint64_t given_ = 0;
};

// The archive's bytes: each member's header and its data, then the end mark.
// Every name must pass SafeName.
std::string Write(const std::vector<ArchiveMember>& members);

// The members of an archive's bytes; an error names what is wrong (a header
// whose checksum fails, a member cut short, a name that would leave the
// folder it is unpacked into, anything but a plain file).
std::variant<std::vector<ArchiveMember>, std::string> Read(const std::string& bytes);

// Whether a member name may be written and unpacked: relative, no "." or
// ".." parts, and within ustar's name and prefix fields.
bool SafeName(const std::string& name);

} // namespace TarArchive
