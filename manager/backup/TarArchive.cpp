/*
 * Writes and reads uncompressed ustar tar archives through libarchive, one member at a time, so
 * memory stays at one block whatever the size of the files. The Writer sends blocks through
 * WriteBlocks to either a file descriptor or a string. Callers use Begin for a member's header,
 * then Add its bytes until the size is met, then Finish for the end mark; EndMember checks the
 * byte count between members. The Reader takes Next for a header, then Data until it returns 0. It
 * tracks where the next header should start so it can say where damage lies. Write and Read wrap
 * both classes for whole archives held in memory.
 */
#include "backup/TarArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint64_t Block = 512;
constexpr std::size_t NameField = 100;
// ustar keeps a longer name's folders in a prefix field of its own.
constexpr std::size_t PrefixField = 155;

// Where a name is cut into prefix and name: at a '/' that leaves each part
// within its field; 0 when it fits the name field whole.
std::size_t PrefixCut(const std::string& name) {
    if (name.size() <= NameField) return 0;
    // Each slash is tried from the first. The first one that leaves at most 155 bytes before it
    // and at most 100 after it wins. Example: a 150-byte name with a slash at 60 has 89 bytes
    // after it, so the cut is at 60.
    for (std::size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1))
        if (slash <= PrefixField && name.size() - slash - 1 <= NameField) return slash;
    // No slash splits the name into the two fields, so SafeName rejects it.
    return std::string::npos;
}

// libarchive's write callback; the client is the Writer's sink_. Into takes the block whole. A
// file gets every byte through a loop over short writes, and an interrupted write is retried.
la_ssize_t WriteBlocks(archive*, void* client, const void* bytes, std::size_t size) {
    auto& sink = *static_cast<TarArchive::Writer::Sink*>(client);
    if (sink.Into) {
        sink.Into->append(static_cast<const char*>(bytes), size);
        return static_cast<la_ssize_t>(size);
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = ::write(sink.Fd, static_cast<const char*>(bytes) + done, size - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // A write that reports 0 bytes would loop forever, so it counts as a full disk. The
            // errno is kept because libarchive sees only the -1.
            sink.Errno = wrote < 0 ? errno : ENOSPC;
            return -1;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return static_cast<la_ssize_t>(size);
}

} // namespace

namespace TarArchive {

Writer::Writer(int fd) {
    sink_.Fd = fd;
    archive_ = archive_write_new();
    archive_write_set_format_ustar(archive_);
    // Blocks go out as they fill; the archive ends after its end mark.
    archive_write_set_bytes_per_block(archive_, 64 * 1024);
    // A value of 1 means the last block is not padded to 64 KiB. The archive then ends right after
    // tar's own end mark.
    archive_write_set_bytes_in_last_block(archive_, 1);
    archive_write_open2(archive_, &sink_, nullptr, WriteBlocks, nullptr, nullptr);
}

// Into is checked first in WriteBlocks, so the -1 descriptor is never written.
Writer::Writer(std::string& into) : Writer(-1) {
    sink_.Into = &into;
}

Writer::~Writer() {
    archive_write_free(archive_);
}

// The sink's errno is preferred to libarchive's text, since the real system error is known only to
// the sink.
std::optional<std::string> Writer::Failed(const std::string& what) {
    std::string text = what;
    if (sink_.Errno != 0)
        text += " (" + std::string(std::strerror(sink_.Errno)) + ")";
    else if (const char* said = archive_error_string(archive_))
        text += " (" + std::string(said) + ")";
    return text;
}

std::optional<std::string> Writer::EndMember() {
    if (!inMember_) return std::nullopt;
    inMember_ = false;
    // inMember_ is cleared before the check, so a second call does not report the same short
    // member again.
    if (left_ != 0) return std::string("a member was given fewer bytes than its header says");
    if (archive_write_finish_entry(archive_) != ARCHIVE_OK)
        return Failed("the archive cannot be written");
    return std::nullopt;
}

std::optional<std::string> Writer::Begin(const std::string& name, uint64_t size,
                                         std::time_t modified) {
    if (auto error = EndMember()) return error;
    if (!SafeName(name)) return "\"" + name + "\": not a name to archive";
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                   archive_entry_free);
    archive_entry_set_pathname(entry.get(), name.c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0640);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(size));
    // Within ustar's field (eleven octal digits): a time before 1970 or
    // after 2242 is no file's.
    archive_entry_set_mtime(entry.get(), std::clamp<std::time_t>(modified, 0, 077777777777), 0);
    if (archive_write_header(archive_, entry.get()) != ARCHIVE_OK)
        return Failed(name + ": cannot be written into the archive");
    inMember_ = true;
    left_ = size;
    return std::nullopt;
}

std::optional<std::string> Writer::Add(std::string_view bytes) {
    // Too many bytes are rejected before any are written, so the header's size stays true.
    if (!inMember_ || bytes.size() > left_)
        return std::string("a member was given more bytes than its header says");
    while (!bytes.empty()) {
        // archive_write_data may take fewer bytes than offered, so the loop continues with the
        // rest.
        const la_ssize_t wrote = archive_write_data(archive_, bytes.data(), bytes.size());
        if (wrote <= 0) return Failed("the archive cannot be written");
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
        left_ -= static_cast<uint64_t>(wrote);
    }
    return std::nullopt;
}

std::optional<std::string> Writer::Finish() {
    if (auto error = EndMember()) return error;
    if (archive_write_close(archive_) != ARCHIVE_OK) return Failed("the archive cannot be written");
    return std::nullopt;
}

bool SafeName(const std::string& name) {
    if (name.empty() || PrefixCut(name) == std::string::npos || name.front() == '/') return false;
    std::size_t start = 0;
    // Using <= rather than < lets a trailing slash yield an empty last part. "a/" splits into "a"
    // and "", and "a//b" gives an empty middle part; both are refused.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return name.find('\0') == std::string::npos;
}

std::string Write(const std::vector<ArchiveMember>& members) {
    std::string out;
    {
        Writer writer(out);
        for (const ArchiveMember& member : members) {
            if (writer.Begin(member.Name, member.Bytes.size(), member.Modified)) return {};
            if (writer.Add(member.Bytes)) return {};
        }
        if (writer.Finish()) return {};
    }
    return out;
}

Reader::Reader(std::string_view bytes) : total_(bytes.size()) {
    archive_ = archive_read_new();
    archive_read_support_format_tar(archive_);
    opened_ = archive_read_open_memory(archive_, bytes.data(), bytes.size()) == ARCHIVE_OK;
}

Reader::Reader(int fd) {
    archive_ = archive_read_new();
    archive_read_support_format_tar(archive_);
    struct stat status {};
    // total_ stays 0 when fstat fails, which means the size is unknown. Next then skips its size
    // check.
    if (::fstat(fd, &status) == 0) total_ = static_cast<uint64_t>(status.st_size);
    opened_ = archive_read_open_fd(archive_, fd, 64 * 1024) == ARCHIVE_OK;
}

Reader::~Reader() {
    archive_read_free(archive_);
}

std::variant<std::optional<Reader::Header>, std::string> Reader::Next() {
    // libarchive takes nothing for tar whose first header is damaged.
    if (!opened_)
        return std::string(total_ < Block ? "the archive ends without its end mark"
                                          : "the header at byte 0 is damaged");
    archive_entry* entry = nullptr;
    const int read = archive_read_next_header(archive_, &entry);
    if (read == ARCHIVE_EOF) return std::optional<Header>();
    if (read != ARCHIVE_OK && read != ARCHIVE_WARN) {
        // If another 512-byte header would run past the input, the archive was cut short rather
        // than damaged in place.
        if (next_ + Block > total_) return std::string("the archive ends without its end mark");
        return "the header at byte " + std::to_string(next_) + " is damaged";
    }
    Header header;
    const char* name = archive_entry_pathname(entry);
    header.Name = name ? name : "";
    // Directories, hard links and symbolic links are refused, since only plain files are unpacked.
    if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) ||
        archive_entry_symlink(entry))
        return header.Name + ": not a plain file in the archive";
    if (!SafeName(header.Name)) return "\"" + header.Name + "\": not a name to unpack";
    header.Modified = static_cast<std::time_t>(archive_entry_mtime(entry));
    const la_int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    // A member larger than the whole input cannot be complete.
    if (size < 0 || (total_ > 0 && static_cast<uint64_t>(size) > total_))
        return header.Name + ": cut short in the archive";
    header.Size = static_cast<uint64_t>(size);
    // The header's own block plus the data rounded up to whole blocks. Example: a header at 0 with
    // 700 bytes of data gives 512 + 1024, so the next header starts at 1536.
    next_ = static_cast<uint64_t>(archive_read_header_position(archive_)) + Block +
            (header.Size + Block - 1) / Block * Block;
    member_ = header;
    given_ = 0;
    return std::optional<Header>(std::move(header));
}

std::variant<std::size_t, std::string> Reader::Data(char* into, std::size_t room) {
    const la_ssize_t got = archive_read_data(archive_, into, room);
    // Getting 0 before Size bytes have come means the member is cut short. Getting more than Size
    // is refused as well.
    if (got < 0 || (got == 0 && given_ != member_.Size) ||
        given_ + static_cast<uint64_t>(got) > member_.Size)
        return member_.Name + ": cut short in the archive";
    given_ += static_cast<uint64_t>(got);
    return static_cast<std::size_t>(got);
}

std::variant<std::vector<ArchiveMember>, std::string> Read(const std::string& bytes) {
    Reader reader(bytes);
    std::vector<ArchiveMember> members;
    std::vector<char> buffer(64 * 1024);
    while (true) {
        auto next = reader.Next();
        if (auto* problem = std::get_if<std::string>(&next)) return *problem;
        auto& header = std::get<std::optional<Reader::Header>>(next);
        if (!header) return members;
        ArchiveMember member{header->Name, {}, header->Modified};
        // The size was already checked against the input's length in Next, so this reservation
        // cannot exceed it.
        member.Bytes.reserve(static_cast<std::size_t>(header->Size));
        while (true) {
            auto got = reader.Data(buffer.data(), buffer.size());
            if (auto* problem = std::get_if<std::string>(&got)) return *problem;
            // 0 comes only once the member has given all its bytes; anything short of that is an
            // error instead.
            if (std::get<std::size_t>(got) == 0) break;
            member.Bytes.append(buffer.data(), std::get<std::size_t>(got));
        }
        members.push_back(std::move(member));
    }
}

} // namespace TarArchive
