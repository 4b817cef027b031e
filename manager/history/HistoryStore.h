#pragma once

#include "common/FileError.h"
#include "common/StationIdentity.h"
#include "history/AuditMark.h"
#include "history/HistoryRecords.h"
#include "history/HistorySource.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
class SqliteStatementCache;

// The station's sales history, "history.sqlite" in the data folder: every
// report the station makes, every closing (a zeroed report, numbered per
// register from 1 without gaps) and every booking and void of the sales
// journal. Rows are only ever added; each commit is on disk before it
// returns (WAL, synchronous FULL).
class HistoryStore : public HistorySource {
  public:
    enum class Mode { Write, Read };

    // Opens or, in Write mode, creates the file; `station` labels a new one.
    // A station is known by an identity generated with its first history
    // and kept in its data folder ("station.id") and in the file; a new file
    // in that folder takes the folder's. A file opened to write where it
    // was not before (restored, copied, moved) starts a new incarnation, as
    // a new file does: see StartIncarnation. A file that is not a history
    // file, one of a newer program, or a damaged one is refused with an
    // error naming it.
    static std::variant<std::unique_ptr<HistoryStore>, FileError>
    Open(const std::string& path, Mode mode, const std::string& station = "station");
    // The station's own opening: a file found damaged is moved aside (with
    // its write-ahead log) beside itself, as "history.sqlite.damaged-
    // YYYYMMDD-HHMMSS", and a new one begun in its place, which keeps the
    // station's identity; `notice` then says so. Any other refusal stands.
    static std::variant<std::unique_ptr<HistoryStore>, FileError>
    OpenForStation(const std::string& path, const std::string& station, std::string& notice);
    // A refusal for a damaged file (rather than a locked, foreign or newer one).
    static bool IsDamage(const FileError& error);
    // How long a statement waits for another program's lock on the file
    // (5 s unless told): a loop that must go on waits briefly and tries
    // again later instead.
    void SetLockWait(int milliseconds);
    // The most SQLite keeps of the file's pages in memory, in kB (its own
    // default is 2,000).
    void SetCacheKb(int kilobytes);
    ~HistoryStore() override;
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    const std::string& Path() const { return path_; }

    // The file beside the history that keeps the station's identity.
    static constexpr const char* StationIdFile = StationIdentity::FileName;
    // The station's identity (a history of before identities: its name).
    const std::string& StationId() const { return stationId_; }
    // The base of each incarnation of this file, oldest first; the last is
    // the current one. Rows from base to base + IncarnationSpan are its own.
    const std::vector<int64_t>& IncarnationBases() const { return bases_; }
    // Numbers the rows written from now on from a new base above every row
    // the file holds, so that they are never taken for rows another copy of
    // this history wrote under the same numbers.
    // `unlessPlaced`: not when the file already records where it is now.
    std::optional<FileError> StartIncarnation(const std::string& reason, bool unlessPlaced = false);

    // What a station restored with the history at `path` must know of its
    // closing numbers, or nothing when there is no history there.
    static std::string RestoredNote(const std::string& path);

    // The largest seq of `table` in [from, to), 0 when there is none.
    std::variant<int64_t, FileError> LargestSeq(const std::string& table, int64_t from, int64_t to);
    // The highest closing number of each register; a closing numbered later
    // continues above what RaiseClosingNumbers was told too.
    std::variant<std::map<int, int64_t>, FileError> HighestClosings();
    // Closing numbers already given elsewhere (a chain's server holds them
    // from before a restore): the next closing of each register goes above.
    std::optional<FileError> RaiseClosingNumbers(const std::map<int, int64_t>& given);

    // Archiving a report or a closing also records, in the same commit, the
    // newest entry of the audit log beside the file (audit.log in its
    // folder) when it is new since the last record: the history is kept
    // apart from the log and sent to the chain's server, so a log cut short
    // after a recorded entry is found (vemo audit verify). A log that cannot
    // be read is not recorded and stops no closing.

    // A report as it was read, not zeroed: its number in the archive.
    std::variant<int64_t, FileError> ArchiveReport(const ArchivedReport& report);
    // A zeroed report: the report and a closing number for each of its
    // registers, in one transaction. Only once this returns the numbers may
    // the registers be zeroed.
    std::variant<std::vector<ClosingNumber>, FileError>
    ArchiveClosing(const ArchivedReport& report);
    // The closing of a report archived before by ArchiveReport.
    std::variant<std::vector<ClosingNumber>, FileError> ArchiveClosing(int64_t report);
    // The station's zeroing, in two steps. Before any zero message goes out:
    // the registers of report `report` it goes to (a closing due). Once a
    // register has taken the whole message: its closing and number. A zero
    // the register never took leaves only the closing due, so its figures
    // are not counted twice when its next closing holds them again.
    // A closing due that was neither numbered nor withdrawn (the history
    // could not be had when the register took its zero, or the station
    // stopped in between) is numbered as taken: before the same register's
    // next closing due, and when the station opens the file and the zero is
    // long over. TakeLateClosings gives the numbers so given.
    std::optional<FileError> ArchiveClosingDue(int64_t report, const std::vector<int>& registers);
    std::variant<int64_t, FileError> ArchiveZeroed(int64_t report, int ecr);
    std::optional<FileError> ArchiveWithdrawn(int64_t report, int ecr);
    std::vector<ClosingNumber> TakeLateClosings() { return std::exchange(lateClosings_, {}); }

    // Adds the sales and voids of the sales journal at `journalPath` that the
    // archive does not hold yet, each exactly once (a line is known by its
    // journal and its byte position in it), also when an earlier import was
    // cut short. `nameOf` gives an article's name by its code, as UTF-8 (see
    // Utf8FromCodePage); `decimals` are the decimals of the journal's amounts.
    using NameLookup = std::function<std::string(std::string_view code)>;
    std::variant<JournalImport, FileError> ImportJournal(const std::string& journalPath,
                                                         const NameLookup& nameOf, int decimals);

    // Brings the sums that answer a year's questions up to date: the shop's
    // articles by day and month, the closings' PLUs by month. Importing
    // does it; a caller with time on its hands may too (a month's PLUs take
    // a second or two, once a month). Archiving a closing never does.
    std::optional<FileError> UpdateSums();

    // Folds the write-ahead log into the file, as far as no reader holds it
    // back. Opening and importing do it; a caller with time on its hands
    // may too. A closing's commit never does.
    void Checkpoint();

    // The audit log's newest entry that the history recorded, or nothing.
    std::variant<std::optional<AuditMark>, FileError> NewestAuditMark();

    // The saved text of closing `closing` of register `ecr`, or nothing.
    std::variant<std::optional<std::string>, FileError> ClosingText(int ecr, int64_t closing);

    bool HoldsStations() const override { return false; }
    std::string StationName() const override { return station_; }
    std::variant<ResultRows, std::string> Run(const std::string& sql,
                                              const std::vector<std::string>& params) override;

    // The table's rows from `afterSeq` on, each as text, seq first: what an
    // upload to a server sends. Calls `row` for each; stops when it says no.
    // With `beforeSeq`, only rows below it.
    std::optional<FileError>
    EachRow(const std::string& table, int64_t afterSeq,
            const std::function<bool(const std::vector<std::optional<std::string>>&)>& row,
            int64_t beforeSeq = INT64_MAX);

    // A value of a row as an upload reads it: its text (a blob's bytes), or
    // nothing for NULL; valid only during the call it is given to.
    using FieldView = std::optional<std::string_view>;
    // EachRow's rows, as an upload reads a year of them: the columns SQLite
    // works out from a row's stored ones (HistorySchema::Column::Derived) are
    // worked out here alike, once a row, and no value is copied. A row whose
    // stored time or day this does not read is taken from SQLite's columns.
    std::optional<FileError>
    EachUploadRow(const std::string& table, int64_t afterSeq, int64_t beforeSeq,
                  const std::function<bool(std::span<const FieldView>)>& row);

    // Reads from here to EndReading see the file as it was at this call,
    // whatever is written meanwhile: an upload sends one state of it.
    std::optional<FileError> BeginReading();
    void EndReading();

    // Rows that commit between reads of a journal at once (an import is
    // resumed where its last commit ended); tests make it small.
    void SetImportBatch(int64_t lines) { importBatch_ = lines; }

  private:
    HistoryStore(std::string path, sqlite3* db);
    std::optional<FileError> Prepare(Mode mode, const std::string& station);
    std::optional<FileError> KeepIdentity();
    // Numbers the closings due left over (of `registers` only, any age;
    // otherwise those older than a zero ever takes); within a transaction.
    std::optional<FileError> NumberLeftOver(const std::vector<int>* registers);
    std::optional<FileError> Exec(const std::string& sql);
    FileError Error(const std::string& what) const;
    std::variant<int64_t, FileError> InsertReport(const ArchivedReport& report);
    std::variant<std::vector<ClosingNumber>, FileError>
    InsertClosings(int64_t report, const std::vector<int>* only = nullptr);
    std::optional<FileError> Rollback(FileError error);
    std::optional<FileError> MarkAuditLog();
    std::optional<FileError> UpdateArticleSums();
    // Records the days of the rows of `table` (booking, article_day or
    // plu_day) above seq `after` in day_seq, where a day's rows are found:
    // within the transaction that wrote them.
    std::optional<FileError> NoteDays(const char* table, int64_t after);
    std::variant<int64_t, FileError> LargestSeq(const char* table);
    std::optional<FileError> UpdatePluSums();

    std::string path_;
    sqlite3* db_;
    std::unique_ptr<SqliteStatementCache> statements_;
    std::string station_;
    std::string stationId_;
    std::vector<int64_t> bases_;
    // The code page of the text a migration to UTF-8 finds in the bookings.
    std::string tableCodePage_;
    std::vector<ClosingNumber> lateClosings_;
    int64_t importBatch_ = 20000;
};
