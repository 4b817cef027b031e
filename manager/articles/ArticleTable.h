#pragma once

#include "articles/ArticleBatch.h"
#include "articles/ArticleFields.h"
#include "articles/BarCodeIndex.h"
#include "articles/BatchFile.h"
#include "articles/DbfFile.h"
#include "articles/MdxTags.h"
#include "articles/RowEdit.h"
#include "articles/SaleQuantity.h"
#include "articles/SalesJournal.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// One index of the table as the station offers it: the production index's
// tags, or the bar-code key alone for a table without one. Field is the
// field whose value orders the rows, or -1 for a key expression the station
// cannot order by (it then shows the rows in file order).
struct ArticleIndex {
    std::string Name;
    std::string KeyExpression;
    int Field = -1;
    bool CaseInsensitive = false;
    bool HasForClause = false;
};

// What changed, for the windows that show the table.
struct ArticleChange {
    enum class Kind { Edited, Inserted, Deleted, Booked, Repaired };
    Kind What;
    uint32_t Record;
};

// A booking as it reached the file.
struct SaleBooking {
    uint32_t Record = 0;
    std::string Code;
    double Quantity = 0;
    int64_t Price = 0;
    int64_t Amount = 0;
    bool Void = false; // taken back, not sold
    RowFigures After;
    // Answered to the register but refused by the disk: kept in memory, in
    // order, and written once the disk takes it (After is then empty).
    bool Pending = false;
};

// A sale the register made that the disk has not taken yet.
struct PendingSale {
    uint32_t Record = 0;
    std::string Code;
    SaleQuantity Quantity;
    int Ecr = 0;
    bool Void = false;
    int64_t Amount = 0;
    std::time_t At = 0;
};

// A pending sale that reached the table at last, with its register.
struct LateBooking {
    int Ecr = 0;
    SaleBooking Booking;
};

using ArticleObserver = std::function<void(const ArticleChange&)>;
using ArticleObservers = std::map<int, ArticleObserver>;

// Hears of a table's changes for as long as it lives. It may outlive the
// table (a window still showing a table that was closed): it then has
// nothing left to leave.
class ArticleSubscription {
  public:
    ArticleSubscription() = default;
    ArticleSubscription(std::weak_ptr<ArticleObservers> observers, int id)
        : observers_(std::move(observers)), id_(id) {}
    ~ArticleSubscription() { Leave(); }
    ArticleSubscription(ArticleSubscription&& other) noexcept
        : observers_(std::move(other.observers_)), id_(other.id_) {
        other.observers_.reset();
    }
    ArticleSubscription& operator=(ArticleSubscription&& other) noexcept {
        if (this != &other) {
            Leave();
            observers_ = std::move(other.observers_);
            id_ = other.id_;
            other.observers_.reset();
        }
        return *this;
    }
    ArticleSubscription(const ArticleSubscription&) = delete;
    ArticleSubscription& operator=(const ArticleSubscription&) = delete;

  private:
    void Leave() {
        if (auto observers = observers_.lock()) observers->erase(id_);
        observers_.reset();
    }
    std::weak_ptr<ArticleObservers> observers_;
    int id_ = 0;
};

struct ArticleTableOptions {
    // Empty: the table's path + ".journal".
    std::string JournalPath;
    WallClock Now;
    // Null: the system's writes.
    DiskLayer* Disk = nullptr;
    // Where sales the disk refused are kept when the table closes and the
    // file beside the table cannot be written either (the same full disk).
    // Empty: the system's folder for temporary files.
    std::string PendingFallbackDir = {};
    // Read the table without its lock and write nothing, not even the
    // journal: an export, a preview or labels beside a running station, or
    // of a table the user may only read. The journal is not replayed: the
    // rows are as the file holds them, which for a running station's table
    // is every booking it made.
    bool ReadOnly = false;
};

// The article table: the dBASE file, its bar-code key and the other indexes
// in memory, the sales journal, and every write the station makes to them.
// The station is the table's only writer while it has it open.
class ArticleTable {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    // Bookings whose rows wait in the file's cache, at most: every 64th
    // booking costs one sync of the table at a turn of the station's loop,
    // and the journal lines to replay after a power cut stay a few kB.
    static constexpr std::size_t FlushEvery = 64;
    // A booking finding this many rows still unsynced (the loop did not
    // get round to them, or the disk refused them) syncs them first.
    static constexpr std::size_t MostUnflushed = 4 * FlushEvery;
    // A register that sells keeps the station busy for well under a second
    // per item; a second without a booking is a pause in the shop.
    static constexpr std::chrono::seconds QuietInterval{1};

    static std::variant<std::unique_ptr<ArticleTable>, FileError>
    Open(const std::string& path, ArticleTableOptions options = {});
    // Syncs the rows booked and notes a clean close in the journal.
    ~ArticleTable();
    ArticleTable(const ArticleTable&) = delete;
    ArticleTable& operator=(const ArticleTable&) = delete;

    const std::string& Path() const { return file_->Path(); }
    const DbfFile& File() const { return *file_; }
    const SalesJournal& Journal() const { return *journal_; }
    // The decoder name for the table's text (header byte 29).
    std::string_view CodePage() const { return CodePageName(file_->Header().CodePage); }

    // All records, deleted ones included: record numbers are bookmarks.
    uint32_t RecordCount() const { return file_->RecordCount(); }
    bool IsVisible(uint32_t record) const {
        return record < file_->RecordCount() && !file_->IsDeleted(record);
    }
    std::string_view Text(uint32_t record, std::size_t field) const {
        return TrimField(file_->Field(record, field));
    }
    double Number(uint32_t record, std::size_t field) const {
        return ReadNumber(file_->Field(record, field));
    }
    bool Logical(uint32_t record, std::size_t field) const {
        return ReadLogical(file_->Field(record, field));
    }
    RowFigures Figures(uint32_t record) const;

    // The row a code finds on the bar-code key (lowest record of duplicates).
    std::optional<uint32_t> FindCode(std::string_view code) const { return barCodes_.Find(code); }
    const std::vector<ArticleIndex>& Indexes() const { return indexes_; }
    // The production index file beside the table, or empty.
    const std::string& MdxPath() const { return mdxPath_; }

    std::optional<FileError> Post(const RowEdit& edit);
    // A new row: the edit's values over those of an empty article (NAME one
    // blank, numbers 0, LINK "0", logicals false). The code must be new.
    std::variant<uint32_t, FileError> Insert(const RowEdit& values);
    std::variant<uint32_t, FileError> InsertArticle(std::string_view code);
    // Marks the row deleted; the file is never packed.
    std::optional<FileError> Delete(uint32_t record);

    // SOLD_QTY += qty, STOCK_QTY -= qty, SOLD_AMT += PRICE x qty, all in
    // exact decimals and rounded by the station's rule (common/Rounding.h).
    // The journal line goes first and is synced: from then on the booking
    // holds (a row the disk lost is put right from it at the next opening).
    // The row is written after it without waiting for the disk; Flush syncs
    // the rows booked so far. `ecr` is the selling register, for the
    // journal.
    std::variant<SaleBooking, FileError> BookSale(uint32_t record, const SaleQuantity& qty,
                                                  int ecr);
    // The same backwards.
    std::variant<SaleBooking, FileError> ReverseSale(uint32_t record, const SaleQuantity& qty,
                                                     int ecr);
    // The same for a quantity given as a double: its nearest thousandth.
    std::variant<SaleBooking, FileError> BookSale(uint32_t record, double qty, int ecr);
    std::variant<SaleBooking, FileError> ReverseSale(uint32_t record, double qty, int ecr);

    // A sale (or with `reverse` a void) the register has already been
    // answered for, so it happened whatever the disk says. It is booked as
    // BookSale books it; one the disk refuses (full, failing) is kept in
    // memory instead, in order, returned with Pending set and booked as soon
    // as the disk takes it, before any other write. What cannot be booked at
    // all (a quantity too large) is refused as by BookSale.
    std::variant<SaleBooking, FileError> BookAnswered(uint32_t record, const SaleQuantity& qty,
                                                      int ecr, bool reverse);
    // Tries the disk again with the sales kept; those it takes are handed
    // out by TakeLateBookings. Nothing when none wait.
    void BookPendingSales();
    const std::deque<PendingSale>& PendingSales() const { return pending_; }
    std::vector<LateBooking> TakeLateBookings() { return std::exchange(late_, {}); }
    // For the table's close: the sales still kept go to a small file beside
    // the table or, when that cannot be written, in PendingFallbackDir; the
    // next opening books them. Each is said in the notices either way.
    void KeepPendingSales();
    // Where the sales kept at a close are looked for at an opening.
    std::string PendingPath() const { return Path() + ".pending"; }
    std::string PendingFallbackPath() const;

    // A batch of rows (an import, a price change) as one change: its record
    // beside the table and a journal line first, then all its rows with one
    // wait for the disk. A crash in between is completed at the next
    // opening. A row whose sale figures moved since the preview keeps the
    // sale on top of the new values; any other change since refuses the
    // whole batch.
    std::variant<BatchOutcome, FileError> ApplyBatch(const ArticleBatch& batch);
    // Takes the last batch back, as one batch again, while no later change
    // touched its rows.
    std::variant<BatchOutcome, FileError> UndoLastBatch();
    // The file that records the last batch: the table's path + ".batch".
    std::string BatchPath() const { return Path() + ".batch"; }
    // Whether the journal names the batch: a record beside the table that it
    // does not name was stopped before the batch began.
    bool BatchBegan(const std::string& id) const { return journal_->NamesBatch(id); }
    // Whether the table can take `added` more rows (empty) or why not.
    std::string RoomFor(std::size_t added) const;

    // Syncs the rows booked since the last flush, then notes a checkpoint in
    // the journal: an opening replays only the lines after it.
    std::optional<FileError> Flush();
    // For every turn of the station's loop: flushes once no booking came for
    // QuietInterval, or FlushEvery bookings wait.
    void FlushIfQuiet(TimePoint now);
    // Bookings whose rows may not be on disk yet.
    std::size_t Unflushed() const { return unflushed_; }

    uint64_t Revision() const { return revision_; }
    [[nodiscard]] ArticleSubscription Subscribe(ArticleObserver observer);
    // Messages for the status line (repairs, a detached index), each once.
    std::vector<std::string> TakeNotices();
    void AddNotice(std::string message) { notices_.push_back(std::move(message)); }

  private:
    ArticleTable(std::unique_ptr<DbfFile> file, std::unique_ptr<SalesJournal> journal,
                 WallClock now);
    void LoadIndexes();
    void RepairFromJournal();
    void CompleteBatch(const std::string& id);
    void AuditBatch(const std::string& what, const std::string& verb,
                    const BatchOutcome& outcome) const;
    std::variant<BatchOutcome, FileError> WriteBatch(BatchRecord batch, BatchOutcome outcome);
    std::string NewBatchId() const;
    DbfDate Today() const;
    void Notify(ArticleChange::Kind what, uint32_t record);
    void Note(std::string message) { AddNotice(std::move(message)); }
    FileError Error(std::string message) const { return FileError{Path(), 0, std::move(message)}; }

    std::optional<FileError> ApplyChanges(std::string& bytes, const RowEdit& edit) const;
    FieldMask ChangedFields(uint32_t record, std::string_view bytes) const;
    std::optional<FileError> DetachIndexIfTouched(FieldMask fields);
    std::optional<FileError> PutRecord(uint32_t record, const std::string& bytes);
    // Check: everything but the writes (the booking as it would be).
    // `diskRefused` is set when the booking was sound and a write failed.
    enum class BookMode { Write, Check };
    std::variant<SaleBooking, FileError> Book(uint32_t record, const SaleQuantity& qty, int ecr,
                                              bool reverse, BookMode mode = BookMode::Write,
                                              SaleBooking* unwritten = nullptr,
                                              bool* diskRefused = nullptr);
    SaleBooking KeepPending(SaleBooking booking, const SaleQuantity& qty, int ecr,
                            const std::string& why);
    // Books the sales kept before another write; the error when some wait.
    std::optional<FileError> PendingFirst();
    void LoadPendingSales();
    std::optional<FileError> AddToFigure(std::string& bytes, uint32_t record, std::size_t field,
                                         const std::optional<int64_t>& change) const;

    std::unique_ptr<DbfFile> file_;
    std::unique_ptr<SalesJournal> journal_;
    WallClock now_;
    BarCodeIndex barCodes_;
    std::string mdxPath_;
    std::vector<MdxTag> tags_;
    std::vector<ArticleIndex> indexes_;
    FieldMask tagFields_ = 0;
    bool tagHasForClause_ = false;
    uint64_t revision_ = 0;
    std::shared_ptr<ArticleObservers> observers_ = std::make_shared<ArticleObservers>();
    int nextObserver_ = 1;
    std::vector<std::string> notices_;
    // A batch whose journal line is written but whose rows did not all reach
    // the file: the table is not noted as closed cleanly, so that the next
    // opening completes it.
    std::string unfinishedBatch_;
    // Rows written but not yet synced, and bookings since the last
    // checkpoint.
    bool tableUnsynced_ = false;
    std::size_t unflushed_ = 0;
    uint64_t bookings_ = 0;
    // The booking count at the loop's last look, and when it last changed.
    uint64_t bookingsSeen_ = 0;
    TimePoint lastBookingSeen_{};
    std::optional<TimePoint> flushFailedAt_;
    bool readOnly_ = false;
    bool flushFailureNoted_ = false;
    // Sales answered that the disk refused, oldest first, and those booked
    // from them since the last TakeLateBookings.
    std::deque<PendingSale> pending_;
    std::vector<LateBooking> late_;
    std::optional<TimePoint> pendingFailedAt_;
    std::string pendingFallbackDir_;
};
