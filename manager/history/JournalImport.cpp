// The sales journal into the archive. A line is known by the journal (its
// first line) and its byte position, and a unique index holds each once:
// an import cut short anywhere is repeated from the last line it committed.
#include "history/BookingLine.h"
#include "history/HistoryStore.h"
#include "history/PeriodKeys.h"
#include "history/SqliteStatement.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

class JournalFile {
  public:
    explicit JournalFile(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~JournalFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;
    bool Opened() const { return fd_ >= 0; }
    // Up to `size` bytes from `offset`; fewer at the end.
    std::string Read(int64_t offset, std::size_t size) const {
        std::string bytes(size, '\0');
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::pread(fd_, bytes.data() + got, size - got,
                                      static_cast<off_t>(offset + static_cast<int64_t>(got)));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }

  private:
    int fd_;
};

constexpr std::size_t Chunk = 1 << 20;

} // namespace

std::variant<JournalImport, FileError> HistoryStore::ImportJournal(const std::string& journalPath,
                                                                   const NameLookup& nameOf,
                                                                   int decimals) {
    JournalFile file(journalPath);
    if (!file.Opened()) return FileError{journalPath, 0, std::strerror(errno), true};
    JournalImport result;
    const std::string head = file.Read(0, 4096);
    const std::size_t firstEnd = head.find('\n');
    // No whole line yet: nothing to import.
    if (firstEnd == std::string::npos) return result;
    const std::string firstLine = head.substr(0, firstEnd);

    if (auto error = Exec("BEGIN IMMEDIATE")) return *error;
    int64_t journal = 0;
    int64_t resumeAt = -1;
    {
        SqliteStatement known(db_, "SELECT seq FROM journal WHERE first_line = $1");
        known.Bind(1, firstLine);
        if (known.Step() == SQLITE_ROW) {
            journal = known.Integer(0);
        } else {
            SqliteStatement add(db_, "INSERT INTO journal (first_line, path) VALUES ($1, $2)");
            add.Bind(1, firstLine);
            add.Bind(2, journalPath);
            if (add.Step() != SQLITE_DONE)
                return *Rollback(Error("the journal could not be archived"));
            journal = sqlite3_last_insert_rowid(db_);
        }
        SqliteStatement last(db_, "SELECT max(journal_pos) FROM booking WHERE journal = $1");
        last.Bind(1, journal);
        if (last.Step() == SQLITE_ROW && !last.IsNull(0)) resumeAt = last.Integer(0);
    }
    SqliteStatement insert(db_, "INSERT OR IGNORE INTO booking (journal, journal_pos, stamp, day,"
                                " week, month, year, weekday, hour, ecr, kind, code, name, qty,"
                                " price, amount, decimals) VALUES ($1, $2, $3, $4, $5, $6, $7, $8,"
                                " $9, $10, $11, $12, $13, $14, $15, $16, $17)");
    if (!insert.Prepared()) return *Rollback(Error("the journal could not be archived"));

    // The line at resumeAt is in the archive already: start after it.
    int64_t at = resumeAt < 0 ? 0 : resumeAt;
    bool skipFirst = resumeAt >= 0;
    int64_t sinceCommit = 0;
    std::string buffer;
    int64_t bufferStart = at;
    for (;;) {
        std::string chunk = file.Read(bufferStart + static_cast<int64_t>(buffer.size()), Chunk);
        if (chunk.empty()) break;
        buffer += chunk;
        std::size_t lineStart = 0;
        for (;;) {
            const std::size_t end = buffer.find('\n', lineStart);
            if (end == std::string::npos) break;
            const int64_t position = bufferStart + static_cast<int64_t>(lineStart);
            const std::string_view line(buffer.data() + lineStart, end - lineStart);
            lineStart = end + 1;
            if (skipFirst) {
                skipFirst = false;
                continue;
            }
            const auto booking = ParseBookingLine(line);
            const auto keys = booking ? PeriodKeysOf(booking->Stamp) : std::nullopt;
            if (!keys) {
                ++result.Skipped;
                continue;
            }
            insert.Bind(1, journal);
            insert.Bind(2, position);
            insert.Bind(3, booking->Stamp);
            insert.Bind(4, keys->Day);
            insert.Bind(5, keys->Week);
            insert.Bind(6, keys->Month);
            insert.Bind(7, keys->Year);
            insert.Bind(8, int64_t{keys->Weekday});
            insert.Bind(9, int64_t{keys->Hour});
            insert.Bind(10, int64_t{booking->Ecr});
            insert.Bind(11, std::string_view(booking->Void ? "void" : "sale"));
            insert.Bind(12, booking->Code);
            insert.Bind(13, nameOf ? nameOf(booking->Code) : std::string());
            insert.Bind(14, booking->QtyThousandths);
            insert.Bind(15, booking->Price);
            insert.Bind(16, booking->Amount);
            insert.Bind(17, int64_t{decimals});
            const int step = insert.Step();
            insert.Reset();
            if (step != SQLITE_DONE) return *Rollback(Error("the journal could not be archived"));
            result.Bookings += sqlite3_changes(db_);
            if (++sinceCommit >= importBatch_) {
                sinceCommit = 0;
                if (auto error = Exec("COMMIT")) return *Rollback(*error);
                if (auto error = Exec("BEGIN IMMEDIATE")) return *error;
            }
        }
        buffer.erase(0, lineStart);
        bufferStart += static_cast<int64_t>(lineStart);
    }
    if (auto error = UpdateArticleSums()) return *Rollback(*error);
    if (auto error = UpdatePluSums()) return *Rollback(*error);
    if (auto error = Exec("COMMIT")) return *Rollback(*error);
    Checkpoint();
    return result;
}
