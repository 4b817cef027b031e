#include "articles/SalesJournal.h"

#include "common/CalendarText.h"
#include "common/FolderSync.h"
#include "common/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What an opening reads back: far more than the lines of one session's last
// bookings, far less than a year of them.
constexpr std::size_t TailSize = 256 * 1024;

// Journal values are single words; a byte that would break the line goes out
// as '?'.
std::string Word(std::string_view text) {
    std::string word(text);
    for (char& c : word)
        if (c <= ' ' || c == '\x7F') c = '?';
    return word.empty() ? "-" : word;
}

std::optional<uint32_t> ReadRecordNumber(std::string_view text) {
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value - 1;
}

} // namespace

SalesJournal::SalesJournal(std::string path, int fd, WallClock now, DiskLayer& disk)
    : path_(std::move(path)), fd_(fd), now_(std::move(now)), disk_(disk) {}

SalesJournal::~SalesJournal() {
    if (fd_ >= 0) ::close(fd_);
}

std::variant<std::unique_ptr<SalesJournal>, FileError>
SalesJournal::Open(const std::string& path, WallClock now, DiskLayer* disk, bool readOnly) {
    if (readOnly) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno != ENOENT) return FileError{path, 0, SystemErrorText(errno)};
        std::unique_ptr<SalesJournal> journal(
            new SalesJournal(path, fd, std::move(now), disk ? *disk : DiskLayer::System()));
        journal->readOnly_ = true;
        return journal;
    }
    const bool existed = FileExists(path);
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return FileError{path, 0, SystemErrorText(errno)};
    // The journal's own entry in its folder must survive a crash too.
    if (!existed) SyncFolderOf(path);
    std::unique_ptr<SalesJournal> journal(
        new SalesJournal(path, fd, std::move(now), disk ? *disk : DiskLayer::System()));
    struct stat info {};
    if (::fstat(fd, &info) != 0) return FileError{path, 0, SystemErrorText(errno)};
    journal->size_ = static_cast<uint64_t>(info.st_size);
    if (info.st_size > 0) {
        char last = '\n';
        if (::pread(fd, &last, 1, info.st_size - 1) == 1) journal->needsNewline_ = last != '\n';
    }
    return journal;
}

std::optional<FileError> SalesJournal::Append(std::string_view text, Wait wait) {
    if (readOnly_) return FileError{path_, 0, "the journal is open for reading only"};
    std::string line;
    // A line cut short by a crash stays on its own, marked so as to be
    // unread.
    if (needsNewline_) {
        line += ' ';
        line += CutShortMark;
        line += '\n';
    }
    line += TimeText(now_ ? now_() : std::time(nullptr));
    line += ' ';
    line += text;
    line += '\n';
    std::size_t done = 0;
    int failure = 0;
    while (done < line.size() && failure == 0) {
        const ssize_t put = disk_.Append(fd_, std::string_view(line).substr(done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0)
            failure = errno;
        else
            done += static_cast<std::size_t>(put);
    }
    if (failure == 0 && wait == Wait::ForDisk && disk_.Sync(fd_) != 0) failure = errno;
    if (failure == 0) {
        size_ += line.size();
        needsNewline_ = false;
        return std::nullopt;
    }
    // A line whose write or sync failed may still reach the disk, whole or
    // in part: it is cut off again, or else kept apart from the next line.
    if (done > 0) {
        if (disk_.Truncate(fd_, size_) == 0)
            disk_.Sync(fd_);
        else
            needsNewline_ = true;
    }
    return FileError{path_, 0, SystemErrorText(failure)};
}

std::vector<JournalEntry> SalesJournal::UnclosedEntries() const {
    std::vector<JournalEntry> entries;
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || info.st_size == 0) return entries;
    const auto size = static_cast<std::size_t>(info.st_size);
    const std::size_t start = size > TailSize ? size - TailSize : 0;
    std::string tail(size - start, '\0');
    const ssize_t got = ::pread(fd_, tail.data(), tail.size(), static_cast<off_t>(start));
    if (got <= 0) return entries;
    tail.resize(static_cast<std::size_t>(got));
    std::size_t at = 0;
    // The first line of a cut-off tail is partial.
    if (start > 0) at = tail.find('\n') == std::string::npos ? tail.size() : tail.find('\n') + 1;
    while (at < tail.size()) {
        const std::size_t end = tail.find('\n', at);
        // A line without its end was cut by a crash before its sync: its row
        // was never written.
        if (end == std::string::npos) break;
        JournalEntry entry = ParseJournalLine(std::string_view(tail).substr(at, end - at));
        if (entry.Kind == "close" || entry.Kind == "checkpoint")
            entries.clear();
        else if (!entry.Kind.empty())
            entries.push_back(std::move(entry));
        at = end + 1;
    }
    return entries;
}

std::string SalesJournal::TimeText(std::time_t when) {
    return LocalStampText(when);
}

std::string FiguresText(uint32_t record, std::string_view code, const RowFigures& figures) {
    return "record=" + std::to_string(record + 1) + " code=" + Word(code) +
           " sold_qty=" + Word(figures.SoldQty) + " stock_qty=" + Word(figures.StockQty) +
           " sold_amt=" + Word(figures.SoldAmt);
}

bool EndsCutShort(std::string_view line) {
    return line.size() > CutShortMark.size() && line.ends_with(CutShortMark) &&
           line[line.size() - CutShortMark.size() - 1] == ' ';
}

JournalEntry ParseJournalLine(std::string_view line) {
    JournalEntry entry;
    if (EndsCutShort(line)) return entry;
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        const std::string_view word = line.substr(0, space);
        if (!word.empty()) words.push_back(word);
        if (space == std::string_view::npos) break;
        line.remove_prefix(space + 1);
    }
    if (words.size() < 2) return entry;
    entry.Kind = std::string(words[1]);
    RowFigures figures;
    int figureCount = 0;
    for (std::size_t i = 2; i < words.size(); ++i) {
        const std::size_t equals = words[i].find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = words[i].substr(0, equals);
        std::string value(words[i].substr(equals + 1));
        if (value == "-") value.clear();
        if (key == "record")
            entry.Record = ReadRecordNumber(value);
        else if (key == "sold_qty")
            figures.SoldQty = value, ++figureCount;
        else if (key == "stock_qty")
            figures.StockQty = value, ++figureCount;
        else if (key == "id")
            entry.Batch = value;
        else if (key == "sold_amt")
            figures.SoldAmt = value, ++figureCount;
    }
    if (figureCount == 3) entry.Figures = std::move(figures);
    return entry;
}

bool SalesJournal::NamesBatch(std::string_view id) const {
    if (id.empty() || fd_ < 0) return false;
    const std::string line = " batch id=" + std::string(id) + " ";
    // Read from the end in pieces: the batch asked about is nearly always
    // among the last lines, and a year of sales need not be read for it.
    constexpr uint64_t Piece = 1 << 16;
    std::string tail;
    uint64_t end = size_;
    struct stat info {};
    if (::fstat(fd_, &info) == 0) end = static_cast<uint64_t>(info.st_size);
    while (end > 0) {
        const uint64_t start = end > Piece ? end - Piece : 0;
        std::string piece(static_cast<std::size_t>(end - start), '\0');
        std::size_t got = 0;
        while (got < piece.size()) {
            const ssize_t read = ::pread(fd_, piece.data() + got, piece.size() - got,
                                         static_cast<off_t>(start + got));
            if (read < 0 && errno == EINTR) continue;
            if (read <= 0) return false;
            got += static_cast<std::size_t>(read);
        }
        // The piece and the start of the one after it, for a line across both.
        tail = piece + tail.substr(0, std::min(tail.size(), line.size()));
        if (tail.find(line) != std::string::npos) return true;
        end = start;
    }
    return false;
}
