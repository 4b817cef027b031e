/*
 * Writes and reads a batch record as one file: a fixed first line, a line of key=value words, the
 * rows as fixed-size binary blocks, and a closing line with a checksum of everything before it.
 * WriteBatchRecord builds the whole file in memory, writes and syncs it beside the target, renames
 * it over the target, then syncs the folder. A crash therefore leaves either the old file or the
 * whole new one. ReadBatchRecord checks the first line, the header keys, the size against the row
 * count, and the checksum before it takes any row.
 */
#include "articles/BatchFile.h"

#include "common/FolderSync.h"
#include "common/WholeFile.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::string_view Magic = "VEMO-BATCH 1\n";

// Each byte is mixed in with an xor and then a multiply; the result goes into the trailer and is
// recomputed on read over the same span.
uint64_t Checksum(std::string_view bytes) {
    uint64_t hash = 1469598103934665603ULL;
    for (char c : bytes) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string HexOf(uint64_t value) {
    char text[17];
    // Zero-padded to 16 lower-case digits, so the trailer always has the fixed 21 bytes the reader
    // expects.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Four bytes, lowest first: 300 is written as 2C 01 00 00.
void PutNumber(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t TakeNumber(std::string_view bytes, std::size_t at) {
    uint32_t value = 0;
    // Reads the four bytes from the highest down, which undoes PutNumber.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::optional<uint32_t> KeyNumber(std::string_view line, std::string_view key) {
    const std::string wanted = std::string(key) + "=";
    std::size_t at = 0;
    // Words are split on single spaces. The first word that begins with `key=` decides, and the
    // rest of it must be a whole decimal that fits 32 bits, so "rows=12x" or a value past
    // 4294967295 gives nothing.
    while (at < line.size()) {
        std::size_t end = line.find(' ', at);
        if (end == std::string_view::npos) end = line.size();
        const std::string_view word = line.substr(at, end - at);
        if (word.starts_with(wanted)) {
            uint32_t value = 0;
            const std::string_view text = word.substr(wanted.size());
            const auto [stop, error] =
                std::from_chars(text.data(), text.data() + text.size(), value);
            if (error != std::errc() || stop != text.data() + text.size()) return std::nullopt;
            return value;
        }
        at = end + 1;
    }
    return std::nullopt;
}

std::string KeyText(std::string_view line, std::string_view key) {
    const std::string wanted = std::string(key) + "=";
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t end = line.find(' ', at);
        if (end == std::string_view::npos) end = line.size();
        const std::string_view word = line.substr(at, end - at);
        // A missing key gives empty text, which the reader refuses for the id.
        if (word.starts_with(wanted)) return std::string(word.substr(wanted.size()));
        at = end + 1;
    }
    return {};
}

std::optional<FileError> WriteAll(int fd, std::string_view bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write cut short by a signal is tried again, and a short write carries on from where it
        // stopped.
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return FileError{path, 0, SystemErrorText(errno)};
        done += static_cast<std::size_t>(put);
    }
    return std::nullopt;
}

} // namespace

std::optional<FileError> WriteBatchRecord(const std::string& path, const BatchRecord& batch) {
    std::string bytes(Magic);
    bytes += "id=" + batch.Id + " what=" + batch.What +
             " count_before=" + std::to_string(batch.CountBefore) +
             " count_after=" + std::to_string(batch.CountAfter) +
             " record_length=" + std::to_string(batch.RecordLength) +
             " rows=" + std::to_string(batch.Rows.size()) + "\n";
    // Each row is the 4-byte record number, the 'A' or 'C' mark and two record images; the 32
    // bytes leave room for the trailer.
    bytes.reserve(bytes.size() + batch.Rows.size() * (5 + 2 * batch.RecordLength) + 32);
    const std::string none(batch.RecordLength, ' ');
    for (const BatchRow& row : batch.Rows) {
        PutNumber(bytes, row.Record);
        bytes += row.Added ? 'A' : 'C';
        // An added row has no before, but its place is filled with blanks so that every row keeps
        // the same size.
        bytes += row.Added ? none : row.Before;
        bytes += row.After;
    }
    // The checksum covers the first line, the header line and every row, so a change to any of
    // them fails the read.
    bytes += "end " + HexOf(Checksum(bytes)) + "\n";
    const std::string beside = path + ".new";
    const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return FileError{beside, 0, SystemErrorText(errno)};
    std::optional<FileError> error = WriteAll(fd, bytes, beside);
    // The data must be on disk before the rename makes it the batch record. A failure leaves the
    // target untouched and the .new file behind.
    if (!error && ::fdatasync(fd) != 0) error = FileError{beside, 0, SystemErrorText(errno)};
    ::close(fd);
    if (error) return error;
    if (std::rename(beside.c_str(), path.c_str()) != 0)
        return FileError{path, 0, SystemErrorText(errno)};
    // Synced so that the rename itself survives a crash.
    return SyncFolderOf(path);
}

std::variant<BatchRecord, FileError> ReadBatchRecord(const std::string& path) {
    auto read = ReadWholeFile(path);
    if (auto* error = std::get_if<FileError>(&read)) return *error;
    const std::string& bytes = std::get<std::string>(read);
    const auto damaged = [&] {
        return FileError{path, 0, "the record of the last batch of changes is damaged"};
    };
    if (!bytes.starts_with(Magic)) return damaged();
    const std::size_t lineEnd = bytes.find('\n', Magic.size());
    if (lineEnd == std::string::npos) return damaged();
    const std::string_view line =
        std::string_view(bytes).substr(Magic.size(), lineEnd - Magic.size());
    BatchRecord batch;
    batch.Id = KeyText(line, "id");
    batch.What = KeyText(line, "what");
    const auto before = KeyNumber(line, "count_before");
    const auto after = KeyNumber(line, "count_after");
    const auto length = KeyNumber(line, "record_length");
    const auto rows = KeyNumber(line, "rows");
    // A zero length is refused: each record holds at least its deletion mark.
    if (batch.Id.empty() || !before || !after || !length || !rows || *length == 0) return damaged();
    batch.CountBefore = *before;
    batch.CountAfter = *after;
    batch.RecordLength = *length;
    // For example, record_length=100 and rows=3 give blocks of 205 bytes, 615 in all, followed by
    // the 21-byte trailer ("end ", 16 digits, newline).
    const std::size_t rowSize = 5 + 2 * static_cast<std::size_t>(*length);
    const std::size_t start = lineEnd + 1;
    const std::size_t trailer = 4 + 16 + 1;
    // The size alone must account for exactly the stated number of rows before the checksum is
    // computed over it.
    if (bytes.size() < start + trailer || (bytes.size() - start - trailer) / rowSize != *rows ||
        (bytes.size() - start - trailer) % rowSize != 0)
        return damaged();
    const std::size_t body = bytes.size() - trailer;
    if (bytes.compare(body, trailer,
                      "end " + HexOf(Checksum(std::string_view(bytes).substr(0, body))) + "\n") !=
        0)
        return damaged();
    batch.Rows.reserve(*rows);
    for (std::size_t at = start; at < body; at += rowSize) {
        BatchRow row;
        row.Record = TakeNumber(bytes, at);
        // The checksum already vouches for the mark. Any byte other than 'A' reads as a changed
        // row, and an added row keeps an empty Before rather than the blanks on file.
        row.Added = bytes[at + 4] == 'A';
        if (!row.Added) row.Before = bytes.substr(at + 5, *length);
        row.After = bytes.substr(at + 5 + *length, *length);
        batch.Rows.push_back(std::move(row));
    }
    return batch;
}
