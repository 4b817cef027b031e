/*
 * Holds one table file open for the station: the descriptor with an exclusive lock, the parsed
 * header, and a memory copy of every record that all reads use. WriteRecord, AppendRecord,
 * WriteRecords and ClearMdxFlag write through disk_ and sync before they change the memory copy,
 * and all but ClearMdxFlag first check that no other program moved the record count. PutRecord
 * updates memory at once and writes without syncing. It keeps the records and header date it could
 * not write, and Flush writes and syncs them later.
 */
#include "articles/DbfFile.h"

#include "common/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A header has at most 65535 bytes: its length is a 16-bit number.
constexpr std::size_t LargestHeader = 65536;
constexpr char EndMark = '\x1A';

// Fills `into` with exactly `size` bytes from `offset`, going on after short reads and signals; a
// file that ends first is an error, not a shorter result.
std::optional<std::string> ReadAt(int fd, std::size_t size, uint64_t offset, std::string& into) {
    into.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got =
            ::pread(fd, into.data() + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return SystemErrorText(errno);
        if (got == 0) return std::string("the file ended early");
        done += static_cast<std::size_t>(got);
    }
    return std::nullopt;
}

} // namespace

DbfFile::DbfFile(std::string path, int fd, DiskLayer& disk)
    : path_(std::move(path)), fd_(fd), disk_(disk) {}

DbfFile::~DbfFile() {
    // Closing the descriptor also gives up the lock.
    if (fd_ >= 0) ::close(fd_);
}

std::variant<std::unique_ptr<DbfFile>, FileError> DbfFile::Open(const std::string& path,
                                                                DiskLayer* disk, bool readOnly) {
    const int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) return FileError{path, 0, SystemErrorText(errno)};
    std::unique_ptr<DbfFile> file(new DbfFile(path, fd, disk ? *disk : DiskLayer::System()));
    // A second writer is refused at once rather than waited for, and a read-only open takes no
    // lock. On this return the new DbfFile closes the descriptor.
    if (!readOnly && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return file->Error("the table is already open in another station or program");
        return file->Error(SystemErrorText(errno));
    }
    if (auto error = file->Load()) return *error;
    return file;
}

std::optional<FileError> DbfFile::Load() {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return Error(SystemErrorText(errno));
    const auto fileSize = static_cast<uint64_t>(info.st_size);
    std::string head;
    // Only the header is read here, and a file shorter than the largest header is read whole.
    // ParseDbfHeader gets the real file size to check the header's claims against.
    const std::size_t headSize = fileSize < LargestHeader ? fileSize : LargestHeader;
    if (auto error = ReadAt(fd_, headSize, 0, head)) return Error(*error);
    auto parsed = ParseDbfHeader(head, fileSize);
    if (auto* why = std::get_if<std::string>(&parsed)) return Error(*why);
    header_ = std::get<DbfHeader>(std::move(parsed));
    // For example, 10,000 records of 200 bytes: 2,000,000 bytes are read, and 125,000 plus 12,800
    // more are reserved.
    const std::size_t size = static_cast<std::size_t>(header_.RecordCount) * header_.RecordLength;
    // Room for the rows a day of automatic inserts adds, without moving them all.
    records_.reserve(size + size / 16 + 64 * static_cast<std::size_t>(header_.RecordLength));
    // Every counted record is read at once, starting just past the header; bytes beyond the last
    // counted record, such as the end mark, are not loaded.
    if (auto error = ReadAt(fd_, size, header_.HeaderLength, records_)) return Error(*error);
    return std::nullopt;
}

std::optional<FileError> DbfFile::CheckUnchanged() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return Error(SystemErrorText(errno));
    std::string count;
    // Compares the count on disk: a program that appended or removed rows changed it, and a file
    // cut shorter than the counted rows fails the size test.
    if (auto error = ReadAt(fd_, 4, DbfHeader::CountOffset, count)) return Error(*error);
    if (count != EncodeDbfCount(header_.RecordCount) ||
        static_cast<uint64_t>(info.st_size) < header_.RecordOffset(header_.RecordCount))
        return Error("the table file was changed by another program while the station had it "
                     "open; nothing was written");
    return std::nullopt;
}

std::optional<FileError> DbfFile::Write(std::string_view bytes, uint64_t offset) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Goes on after signals and short writes until every byte is out; the offset moves forward
        // with the bytes already written.
        const ssize_t put = disk_.WriteAt(fd_, bytes.substr(done), offset + done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return Error(SystemErrorText(errno));
        done += static_cast<std::size_t>(put);
    }
    return std::nullopt;
}

std::optional<FileError> DbfFile::Sync() const {
    if (disk_.Sync(fd_) != 0) return Error(SystemErrorText(errno));
    return std::nullopt;
}

std::optional<FileError> DbfFile::WriteRecord(uint32_t record, std::string_view bytes,
                                              const DbfDate& today) {
    if (record >= header_.RecordCount || bytes.size() != header_.RecordLength)
        return Error("record " + std::to_string(record + 1) + " is not in the table");
    if (auto error = CheckUnchanged()) return error;
    if (auto error = Write(bytes, header_.RecordOffset(record))) return error;
    if (auto error = Sync()) return error;
    // The memory copy changes only after the bytes are written and synced, so a failed write
    // leaves the row as it was. The row also leaves the pending set, as this newer copy is now on
    // disk.
    records_.replace(static_cast<std::size_t>(record) * header_.RecordLength, bytes.size(), bytes);
    unwritten_.erase(record);
    // The header date is written, with its own sync, only when the day changed or an earlier
    // PutRecord left it pending.
    if (header_.LastUpdate != today || dateUnwritten_) {
        if (auto error = Write(EncodeDbfDate(today), DbfHeader::DateOffset)) return error;
        if (auto error = Sync()) return error;
        header_.LastUpdate = today;
        dateUnwritten_ = false;
    }
    return std::nullopt;
}

std::optional<FileError> DbfFile::PutRecord(uint32_t record, std::string_view bytes,
                                            const DbfDate& today) {
    if (record >= header_.RecordCount || bytes.size() != header_.RecordLength)
        return Error("record " + std::to_string(record + 1) + " is not in the table");
    // Memory is updated first: the row holds its new figures even when the disk refuses, and the
    // record is kept in unwritten_ for Flush to write again.
    records_.replace(static_cast<std::size_t>(record) * header_.RecordLength, bytes.size(), bytes);
    std::optional<FileError> error = Write(bytes, header_.RecordOffset(record));
    if (error) unwritten_.insert(record);
    if (header_.LastUpdate != today) {
        header_.LastUpdate = today;
        dateUnwritten_ = true;
    }
    // A pending date is written only after a record write succeeded, and it stays pending if its
    // own write fails; nothing here is synced.
    if (dateUnwritten_ && !error) {
        error = Write(EncodeDbfDate(today), DbfHeader::DateOffset);
        dateUnwritten_ = error.has_value();
    }
    return error;
}

std::optional<FileError> DbfFile::Flush() {
    while (!unwritten_.empty()) {
        // Each pending record is written from the memory copy, so the latest bytes go out. It is
        // dropped only after its write succeeds, so a failure leaves it and those after it for the
        // next call.
        const uint32_t record = *unwritten_.begin();
        if (auto error = Write(Record(record), header_.RecordOffset(record))) return error;
        unwritten_.erase(unwritten_.begin());
    }
    if (dateUnwritten_) {
        if (auto error = Write(EncodeDbfDate(header_.LastUpdate), DbfHeader::DateOffset))
            return error;
        dateUnwritten_ = false;
    }
    // Synced even with nothing pending, so the earlier unsynced writes of PutRecord reach the
    // disk.
    return Sync();
}

std::variant<uint32_t, FileError> DbfFile::AppendRecord(std::string_view bytes,
                                                        const DbfDate& today) {
    if (bytes.size() != header_.RecordLength) return Error("the new record has the wrong length");
    if (auto error = CheckUnchanged()) return *error;
    const uint32_t record = header_.RecordCount;
    std::string tail(bytes);
    // The new record overwrites the old end mark, and a new end mark follows it.
    tail += EndMark;
    // The record and its end mark first: until the header counts it, every
    // reader ignores it, so a crash in between leaves a valid table.
    if (auto error = Write(tail, header_.RecordOffset(record))) return *error;
    if (auto error = Sync()) return *error;
    // One write starting at the date field covers the date and the count after it; the memory copy
    // grows only once both are synced.
    if (auto error =
            Write(EncodeDbfDate(today) + EncodeDbfCount(record + 1), DbfHeader::DateOffset))
        return *error;
    if (auto error = Sync()) return *error;
    header_.RecordCount = record + 1;
    header_.LastUpdate = today;
    dateUnwritten_ = false;
    records_.append(bytes);
    return record;
}

std::optional<FileError>
DbfFile::WriteRecords(const std::vector<std::pair<uint32_t, std::string>>& writes,
                      uint32_t newCount, const DbfDate& today) {
    const uint32_t count = header_.RecordCount;
    if (newCount < count) return Error("a batch of records cannot shorten the table");
    // Each added record is one of the writes: a count past them (a damaged
    // batch record) is a gap, found before anything is sized by it.
    if (newCount - count > writes.size())
        return Error("the records to add leave a gap in the table");
    // For example, with a table of 10 rows and newCount 12, records 10 and 11 must both be among
    // the writes, or nothing is written.
    std::vector<bool> added(newCount - count, false);
    for (const auto& [record, bytes] : writes) {
        if (record >= newCount || bytes.size() != header_.RecordLength)
            return Error("record " + std::to_string(record + 1) + " does not fit the table");
        if (record >= count) added[record - count] = true;
    }
    for (bool present : added)
        if (!present) return Error("the records to add leave a gap in the table");
    if (auto error = CheckUnchanged()) return error;
    std::vector<const std::pair<uint32_t, std::string>*> order;
    order.reserve(writes.size());
    for (const auto& write : writes)
        order.push_back(&write);
    // Sorting pointers leaves the caller's vector in its own order.
    std::sort(order.begin(), order.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    // Records that follow each other go out in one write.
    std::string run;
    uint32_t runStart = 0;
    for (std::size_t at = 0; at < order.size(); ++at) {
        if (run.empty()) runStart = order[at]->first;
        run += order[at]->second;
        const bool last = at + 1 == order.size();
        if (last || order[at + 1]->first != order[at]->first + 1) {
            // When the table grows, the last run ends at the last new record, since every added
            // record is present; the end mark goes right after it.
            if (last && newCount > count) run += EndMark;
            if (auto error = Write(run, header_.RecordOffset(runStart))) return error;
            run.clear();
        }
    }
    // The records are on disk before the header counts them, so a crash in between leaves the old
    // count and a valid table.
    if (auto error = Sync()) return error;
    if (newCount != count || header_.LastUpdate != today || dateUnwritten_) {
        if (auto error =
                Write(EncodeDbfDate(today) + EncodeDbfCount(newCount), DbfHeader::DateOffset))
            return error;
        if (auto error = Sync()) return error;
    }
    // The memory copy is grown and filled only after every disk write succeeded.
    records_.resize(static_cast<std::size_t>(newCount) * header_.RecordLength);
    for (const auto& [record, bytes] : writes)
        records_.replace(static_cast<std::size_t>(record) * header_.RecordLength, bytes.size(),
                         bytes);
    header_.RecordCount = newCount;
    header_.LastUpdate = today;
    dateUnwritten_ = false;
    return std::nullopt;
}

std::optional<FileError> DbfFile::ClearMdxFlag() {
    if (header_.MdxFlag == 0) return std::nullopt;
    // A single zero byte goes at the flag's place in the header. The memory copy changes only
    // after the sync, and a flag that is already zero writes nothing.
    if (auto error = Write(std::string(1, '\0'), DbfHeader::MdxFlagOffset)) return error;
    if (auto error = Sync()) return error;
    header_.MdxFlag = 0;
    return std::nullopt;
}
