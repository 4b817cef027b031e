#pragma once

#include "articles/DiskLayer.h"
#include "common/FileError.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The wall clock, as seconds since the epoch; tests give their own.
using WallClock = std::function<std::time_t()>;

// What a journal line says about a row: the figures the row holds once the
// change is written (the field texts, as the file stores them).
struct RowFigures {
    std::string SoldQty;
    std::string StockQty;
    std::string SoldAmt;
    bool operator==(const RowFigures&) const = default;
};

// One line of the journal, as read back.
struct JournalEntry {
    // "sale", "void", "edit", "repair", "revert", "note", "checkpoint",
    // "close", "batch", "batch-done"
    std::string Kind;
    std::optional<uint32_t> Record; // counted from 0
    std::optional<RowFigures> Figures;
    std::string Batch; // "batch" and "batch-done" lines: the batch's id
};

// The sales journal beside the article table: one line per booking, void and
// change of a row's figures, appended and synced before the row itself is
// written. It is the shop's audit trail and the table's write-ahead log: a
// booking is kept once its line is on disk, and a row that a crash or a
// power cut left behind is put right from it at the next opening. A
// "checkpoint" line (the table synced before it) and a "close" line mark
// where the table held every line before them.
class SalesJournal {
  public:
    enum class Wait { ForDisk, No };

    // `disk` null: the system's writes.
    // `readOnly`: read only, never created (a missing journal is an empty
    // one) and never appended to.
    static std::variant<std::unique_ptr<SalesJournal>, FileError>
    Open(const std::string& path, WallClock now, DiskLayer* disk = nullptr, bool readOnly = false);
    ~SalesJournal();
    SalesJournal(const SalesJournal&) = delete;
    SalesJournal& operator=(const SalesJournal&) = delete;

    const std::string& Path() const { return path_; }

    // Appends "<time> <text>" as one line and, unless told not to, waits for
    // the disk. A line that fails is taken out of the file again, so that
    // no later reader takes it for a booking.
    std::optional<FileError> Append(std::string_view text, Wait wait = Wait::ForDisk);

    // The entries written since the last checkpoint or clean close, oldest
    // first (within the last part of the file: older ones were checked at
    // an earlier opening).
    std::vector<JournalEntry> UnclosedEntries() const;

    // Whether a batch of changes began: its "batch" line is in the journal.
    // A batch record beside the table that no line names was stopped
    // before it began, and nothing of it reached the table.
    bool NamesBatch(std::string_view id) const;

    // "2026-05-03T10:15:02+02:00": local time with its offset.
    static std::string TimeText(std::time_t when);

  private:
    SalesJournal(std::string path, int fd, WallClock now, DiskLayer& disk);

    std::string path_;
    int fd_ = -1;
    WallClock now_;
    DiskLayer& disk_;
    uint64_t size_ = 0;
    bool needsNewline_ = false;
    bool readOnly_ = false;
};

// A line a crash cut short (its booking never answered) is ended with this
// word when the next line is written, so that neither an opening's replay
// nor the sales history takes what is left of it for a booking, whatever
// it happens to hold.
inline constexpr std::string_view CutShortMark = "cut-short";
bool EndsCutShort(std::string_view line);

// The text of a line: "sale register=3 record=18 code=... qty=1.5 price=333
// amount=500 sold_qty=1.500 stock_qty=-1.500 sold_amt=500".
std::string FiguresText(uint32_t record, std::string_view code, const RowFigures& figures);
JournalEntry ParseJournalLine(std::string_view line);
