#pragma once

#include "common/FileError.h"
#include "history/AuditMark.h"
#include "history/HistoryRecords.h"
#include "history/HistorySource.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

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

    // Opens or, in Write mode, creates the file; `station` names a new one
    // (a chain's server tells its stations apart by it). A file that is not a
    // history file, one of a newer program, or a damaged one is refused with
    // an error naming it.
    static std::variant<std::unique_ptr<HistoryStore>, FileError>
    Open(const std::string& path, Mode mode, const std::string& station = "station");
    // How long a statement waits for another program's lock on the file
    // (5 s unless told): a loop that must go on waits briefly and tries
    // again later instead.
    void SetLockWait(int milliseconds);
    ~HistoryStore() override;
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    const std::string& Path() const { return path_; }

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
    std::optional<FileError> ArchiveClosingDue(int64_t report, const std::vector<int>& registers);
    std::variant<int64_t, FileError> ArchiveZeroed(int64_t report, int ecr);

    // Adds the sales and voids of the sales journal at `journalPath` that the
    // archive does not hold yet, each exactly once (a line is known by its
    // journal and its byte position in it), also when an earlier import was
    // cut short. `nameOf` gives an article's name by its code; `decimals` are
    // the decimals of the journal's amounts.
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
    std::optional<FileError>
    EachRow(const std::string& table, int64_t afterSeq,
            const std::function<bool(const std::vector<std::optional<std::string>>&)>& row);

    // Rows that commit between reads of a journal at once (an import is
    // resumed where its last commit ended); tests make it small.
    void SetImportBatch(int64_t lines) { importBatch_ = lines; }

  private:
    HistoryStore(std::string path, sqlite3* db);
    std::optional<FileError> Prepare(Mode mode, const std::string& station);
    std::optional<FileError> Exec(const std::string& sql);
    FileError Error(const std::string& what) const;
    std::variant<int64_t, FileError> InsertReport(const ArchivedReport& report);
    std::variant<std::vector<ClosingNumber>, FileError>
    InsertClosings(int64_t report, const std::vector<int>* only = nullptr);
    std::optional<FileError> Rollback(FileError error);
    std::optional<FileError> MarkAuditLog();
    std::optional<FileError> UpdateArticleSums();
    std::optional<FileError> UpdatePluSums();

    std::string path_;
    sqlite3* db_;
    std::unique_ptr<SqliteStatementCache> statements_;
    std::string station_;
    int64_t importBatch_ = 20000;
};
