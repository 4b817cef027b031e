// The sales journal into the archive. A line is known by the journal (its
// first line) and its byte position; the station records, in the commit of
// each batch, the position of the last line it took (journal_read): an
// import cut short anywhere goes on after the last line it committed, and
// one that another program's import overtook goes on after that one's.
#include "history/BookingLine.h"
#include "history/HistoryStore.h"
#include "history/PeriodKeys.h"
#include "history/SqliteStatement.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Reads a journal by absolute offset with pread, so reads never move a shared file position. Reads
// go nowhere if the open failed; the caller checks Opened first.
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
            // A read cut off by a signal is retried; it is not taken as the end of the file.
            if (n < 0 && errno == EINTR) continue;
            // The end of the file, or a read error, ends the read short. The caller cannot tell
            // these apart and treats both as the end of the journal.
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }

  private:
    int fd_;
};

// Bytes read per step. A line cut off at the end of a chunk stays in the buffer and is completed
// by the next chunk.
constexpr std::size_t Chunk = 1 << 20;

} // namespace

std::variant<JournalImport, FileError> HistoryStore::ImportJournal(const std::string& journalPath,
                                                                   const NameLookup& nameOf,
                                                                   int decimals) {
    JournalFile file(journalPath);
    if (!file.Opened()) return FileError{journalPath, 0, std::strerror(errno), true};
    JournalImport result;
    // The journal is identified by its first line, which must end within these 4096 bytes. A
    // longer first line, or a file still being started, imports nothing.
    const std::string head = file.Read(0, 4096);
    const std::size_t firstEnd = head.find('\n');
    // No whole line yet: nothing to import.
    if (firstEnd == std::string::npos) return result;
    const std::string firstLine = head.substr(0, firstEnd);

    // Takes the write lock before reading journal and journal_read, so no other import can commit
    // between this read of the position and the writes based on it.
    if (auto error = Exec("BEGIN IMMEDIATE")) return *error;
    int64_t journal = 0;
    int64_t resumeAt = -1;
    {
        // A journal is looked up by its first line, not its path, so a journal at a new path keeps
        // its seq and the positions it has reached.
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
    }
    SqliteStatement reached(db_, "SELECT pos FROM journal_read WHERE journal = $1");
    // Returns the byte position of the last line recorded for this journal, or -1 when none is
    // recorded yet.
    const auto readReached = [&] {
        reached.Bind(1, journal);
        int64_t position = -1;
        if (reached.Step() == SQLITE_ROW) position = reached.Integer(0);
        reached.Reset();
        return position;
    };
    resumeAt = readReached();
    SqliteStatement record(db_, "INSERT INTO journal_read (journal, pos) VALUES ($1, $2) ON "
                                "CONFLICT (journal) DO UPDATE SET pos = excluded.pos");
    SqliteStatement insert(db_, "INSERT INTO booking (journal, journal_pos, time, zone, "
                                "stamp_text, ecr, void, code_number, code_text, name, qty_kept, "
                                "price_kept, amount, decimals) VALUES ($1, $2, $3, $4, $5, $6, $7, "
                                "$8, $9, $10, $11, $12, $13, $14)");
    if (!insert.Prepared() || !record.Prepared())
        return *Rollback(Error("the journal could not be archived"));
    // The bookings above this seq are this transaction's.
    const auto largestSeq = [&] {
        SqliteStatement max(db_, "SELECT coalesce(max(seq), 0) FROM booking");
        return max.Step() == SQLITE_ROW ? max.Integer(0) : 0;
    };
    int64_t batchAfter = largestSeq();
    // The last line taken in this transaction, recorded before it commits.
    int64_t taken = resumeAt;
    // Writes nothing when no line was taken since the batch began, so journal_read changes only
    // with new bookings.
    const auto recordTaken = [&] {
        if (taken == resumeAt) return true;
        record.Bind(1, journal);
        record.Bind(2, taken);
        const bool done = record.Step() == SQLITE_DONE;
        record.Reset();
        return done;
    };

    // The line at resumeAt is in the archive already: start after it.
    int64_t at = resumeAt < 0 ? 0 : resumeAt;
    bool skipFirst = resumeAt >= 0;
    int64_t sinceCommit = 0;
    std::string buffer;
    int64_t bufferStart = at;
    for (;;) {
        std::string chunk = file.Read(bufferStart + static_cast<int64_t>(buffer.size()), Chunk);
        // A final line without a newline is not imported yet; `taken` stops before it, and a later
        // import reads it whole.
        if (chunk.empty()) break;
        buffer += chunk;
        std::size_t lineStart = 0;
        for (;;) {
            const std::size_t end = buffer.find('\n', lineStart);
            if (end == std::string::npos) break;
            // Byte offset of the line's start in the file: bufferStart follows the bytes erased
            // from the buffer.
            const int64_t position = bufferStart + static_cast<int64_t>(lineStart);
            const std::string_view line(buffer.data() + lineStart, end - lineStart);
            lineStart = end + 1;
            if (skipFirst) {
                skipFirst = false;
                continue;
            }
            // Taken already by another program's import meanwhile.
            if (position <= resumeAt) continue;
            const auto booking = ParseBookingLine(line);
            const auto keys = booking ? PeriodKeysOf(booking->Stamp) : std::nullopt;
            // A line that does not parse, or whose stamp has no valid date and hour, is counted as
            // skipped and is not inserted.
            if (!keys) {
                ++result.Skipped;
                continue;
            }
            const StampParts stamp = SplitStamp(booking->Stamp);
            insert.Bind(1, journal);
            insert.Bind(2, position);
            // Reset left the values unbound: NULL where a part is missing.
            if (stamp.Time) insert.Bind(3, *stamp.Time);
            if (stamp.Zone) insert.Bind(4, *stamp.Zone);
            if (stamp.Text) insert.Bind(5, *stamp.Text);
            insert.Bind(6, int64_t{booking->Ecr});
            insert.Bind(7, int64_t{booking->Void ? 1 : 0});
            // A numeric code goes into code_number and any other code into code_text; the column
            // not bound stays NULL.
            if (const auto number = CodeNumber(booking->Code))
                insert.Bind(8, *number);
            else
                insert.Bind(9, booking->Code);
            insert.Bind(10, nameOf ? nameOf(booking->Code) : std::string());
            // The quantity (in thousandths) and the price are stored only when they are not the
            // defaults. A quantity of 1000 (one unit) and a price equal to the amount are left
            // NULL.
            if (booking->QtyThousandths != 1000) insert.Bind(11, booking->QtyThousandths);
            if (booking->Price != booking->Amount) insert.Bind(12, booking->Price);
            insert.Bind(13, booking->Amount);
            insert.Bind(14, int64_t{decimals});
            const int step = insert.Step();
            insert.Reset();
            if (step != SQLITE_DONE) return *Rollback(Error("the journal could not be archived"));
            result.Bookings += sqlite3_changes(db_);
            taken = position;
            // Every importBatch_ bookings (20,000 unless set), the position reached and the days
            // are committed with the bookings, so an interruption loses only the current batch.
            if (++sinceCommit >= importBatch_) {
                sinceCommit = 0;
                if (!recordTaken()) return *Rollback(Error("the journal could not be archived"));
                if (auto error = NoteDays("booking", batchAfter)) return *Rollback(*error);
                if (auto error = Exec("COMMIT")) return *Rollback(*error);
                // When BEGIN fails, no transaction is open, so the error is returned without a
                // rollback.
                if (auto error = Exec("BEGIN IMMEDIATE")) return *error;
                // Reads journal_read again under the new lock. If another import committed further
                // in the meantime, its lines are skipped by the check `position <= resumeAt`.
                resumeAt = std::max(taken, readReached());
                taken = resumeAt;
                batchAfter = largestSeq();
            }
        }
        // Drops the complete lines already handled and keeps the unfinished tail; bufferStart
        // advances by the same amount, so positions stay file offsets.
        buffer.erase(0, lineStart);
        bufferStart += static_cast<int64_t>(lineStart);
    }
    // The last batch's position and days, and the article and PLU sums, are committed in the same
    // transaction as the last bookings.
    if (!recordTaken()) return *Rollback(Error("the journal could not be archived"));
    if (auto error = NoteDays("booking", batchAfter)) return *Rollback(*error);
    if (auto error = UpdateArticleSums()) return *Rollback(*error);
    if (auto error = UpdatePluSums()) return *Rollback(*error);
    if (auto error = Exec("COMMIT")) return *Rollback(*error);
    // Runs only after the commit, so the checkpoint can fold this import's pages into the file.
    Checkpoint();
    return result;
}
