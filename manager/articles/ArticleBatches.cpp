// Batches of rows changed as one (an import, a price change, their undoing):
// the record of the batch beside the table and the journal's line first,
// then every row with one wait for the disk, then the line that closes it.
#include "articles/ArticleTable.h"
#include "audit/AuditEntry.h"
#include "audit/AuditTrail.h"

#include "common/WholeFile.h"

#include <algorithm>
#include <unistd.h>

namespace {

// Every bit set, so DetachIndexIfTouched treats every field as changed; it is used when a batch
// adds rows and when a batch is completed at opening, where no row-by-row comparison is made.
constexpr FieldMask AllFields = ~0ULL;
// Past this many rows a batch rebuilds the bar-code key and tells the
// table's observers once, instead of row by row.
constexpr std::size_t ManyRows = 64;

// Only the sold and stock figures can be merged when a row moved between preview and apply; a
// change to any other field is a conflict that refuses the batch.
bool IsFigureField(std::size_t field) {
    return field == SoldQtyField || field == StockQtyField || field == SoldAmtField;
}

// The bar code of a record given as raw bytes, trimmed; it is used to keep the bar-code key and to
// name rows in messages.
std::string CodeIn(const DbfFile& file, std::string_view bytes) {
    return std::string(TrimField(file.FieldIn(bytes, BarCodeField)));
}

// "12345, 678 and 3 more"
std::string CodeList(const std::vector<std::string>& codes) {
    // At most five codes are named: seven codes give "a, b, c, d, e and 2 more", and an empty list
    // gives empty text.
    std::string text;
    const std::size_t shown = codes.size() < 5 ? codes.size() : 5;
    for (std::size_t n = 0; n < shown; ++n)
        text += (n > 0 ? ", " : "") + codes[n];
    if (codes.size() > shown) text += " and " + std::to_string(codes.size() - shown) + " more";
    return text;
}

} // namespace

// Empty when the table can take `added` more records, otherwise the reason. The count is summed in
// 64 bits, so RecordCount plus `added` cannot wrap. The bytes are the header, each record and one
// byte after them. Example: a header of 354 and records of 100 bytes with 21 474 833 records give
// 354 + 2 147 483 300 + 1 = 2 147 483 655, past 2 147 483 647, so the growth is refused.
std::string ArticleTable::RoomFor(std::size_t added) const {
    const uint64_t records = static_cast<uint64_t>(RecordCount()) + added;
    if (records > MostTableRecords)
        return "the table would hold " + std::to_string(records) + " records, more than the " +
               std::to_string(MostTableRecords) + " a dBASE table can count";
    const DbfHeader& header = file_->Header();
    const uint64_t bytes = header.HeaderLength + records * header.RecordLength + 1;
    if (bytes > MostTableBytes)
        return "the table would grow to " + std::to_string(bytes / (1024 * 1024)) +
               " MB, more than the 2 GB a dBASE table can hold";
    return {};
}

// The id joins the local time to the second, the process id and a counter. The counter is static
// and shared by every table in the process, so two batches in the same second still get different
// ids. `now_`, when set, replaces the system clock.
std::string ArticleTable::NewBatchId() const {
    static unsigned counter = 0;
    const std::time_t now = now_ ? now_() : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return std::string(text, length) + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(++counter);
}

// Every planned row is checked against the table as it is now before anything is written. New rows
// take bookmarks after the current last record, in plan order. A new row whose code is already in
// the table, or a planned row that is no longer visible, is listed as moved. A row that changed
// since the preview is merged field by field. Any moved row refuses the whole batch.
std::variant<BatchOutcome, FileError> ArticleTable::ApplyBatch(const ArticleBatch& planned) {
    // Sales the registers made while the disk was full come first.
    if (auto error = PendingFirst()) return *error;
    const std::size_t length = file_->Header().RecordLength;
    BatchRecord batch;
    batch.What = planned.What;
    batch.CountBefore = RecordCount();
    batch.RecordLength = static_cast<uint32_t>(length);
    BatchOutcome outcome;
    std::vector<std::string> moved;
    // The bookmark the next added row takes; after the loop it is the record count the batch
    // leaves.
    uint32_t next = RecordCount();
    for (const PlannedRow& row : planned.Rows) {
        // A row of another length was planned for another record layout, and its bytes would shift
        // every field.
        if (row.After.size() != length || (row.Record && row.Before.size() != length))
            return Error("a planned row does not fit the table's records");
        if (!row.Record) {
            const std::string code = CodeIn(*file_, row.After);
            if (code.empty()) return Error("a new article needs a code");
            // Another row took this code since the preview: it is reported as moved instead of
            // being added twice.
            if (FindCode(code)) {
                moved.push_back(code);
                continue;
            }
            batch.Rows.push_back({next++, true, {}, row.After});
            ++outcome.Added;
            continue;
        }
        const uint32_t record = *row.Record;
        // The row was deleted or is gone since the preview.
        if (!IsVisible(record)) {
            moved.push_back(CodeIn(*file_, row.Before));
            continue;
        }
        const std::string_view now = file_->Record(record);
        std::string after = row.After;
        // The merge works field by field. A field still as the preview saw it takes the batch's
        // value. A field the batch leaves alone takes the current bytes. A figure both changed
        // gets the batch's value plus the sale since. Example: the preview saw SOLD_QTY 10, the
        // batch sets 0 and the row now holds 12, so the result is 0 + (12 − 10) = 2.
        if (now != row.Before) {
            bool kept = false;
            bool conflict = false;
            for (std::size_t field = 0; field < file_->FieldCount(); ++field) {
                const DbfField& shape = file_->FieldAt(field);
                const std::string_view before = file_->FieldIn(row.Before, field);
                const std::string_view wanted = file_->FieldIn(row.After, field);
                const std::string_view current = file_->FieldIn(now, field);
                const auto at = static_cast<std::size_t>(shape.Offset);
                if (current == before) continue;
                if (wanted == before) {
                    after.replace(at, current.size(), current);
                    continue;
                }
                // A sale booked since the preview: its quantity and amount go
                // on top of the figure the batch sets.
                const auto b = ReadScaled(before, shape.Decimals);
                const auto p = ReadScaled(wanted, shape.Decimals);
                const auto c = ReadScaled(current, shape.Decimals);
                FieldBytes sum;
                if (IsFigureField(field) && b && p && c) sum = EncodeScaled(shape, *p + (*c - *b));
                // Any other field, a figure that does not read as a number, or a sum too wide for
                // the field makes the row a conflict, and the batch is refused.
                if (!IsFigureField(field) || !sum.Fits() || sum.Bytes.empty()) {
                    moved.push_back(CodeIn(*file_, now));
                    conflict = true;
                    break;
                }
                after.replace(at, sum.Bytes.size(), sum.Bytes);
                kept = true;
            }
            if (conflict) continue;
            if (kept) ++outcome.SalesKept;
        }
        // A row that ends up as it already is is neither written nor counted.
        if (after == now) continue;
        batch.Rows.push_back({record, false, std::string(now), std::move(after)});
        ++outcome.Changed;
    }
    // All or nothing: a single moved row means no row is written.
    if (!moved.empty())
        return Error("the rows of code " + CodeList(moved) +
                     " changed since the preview; nothing was written: preview again");
    batch.CountAfter = next;
    // The audit entry is made only when the write succeeded.
    auto written = WriteBatch(std::move(batch), outcome);
    if (auto* done = std::get_if<BatchOutcome>(&written))
        AuditBatch(planned.What, planned.What, *done);
    return written;
}

// Only the batch in the record beside the table can be taken back, and only when BatchBegan
// confirms it began and it is not an undo itself. An undo is written with What "undo", so a second
// undo is refused. Every row must still hold the bytes the batch wrote.
std::variant<BatchOutcome, FileError> ArticleTable::UndoLastBatch() {
    if (auto error = PendingFirst()) return *error;
    const std::string path = BatchPath();
    if (!FileExists(path)) return Error("there is no import or price change to undo");
    auto read = ReadBatchRecord(path);
    if (auto* error = std::get_if<FileError>(&read)) return *error;
    BatchRecord last = std::get<BatchRecord>(std::move(read));
    if (!BatchBegan(last.Id))
        return Error("the last import or price change was stopped before it began and changed "
                     "nothing: there is nothing to undo");
    if (last.What == "undo")
        return Error("the last import or price change has already been undone");
    if (last.RecordLength != file_->Header().RecordLength)
        return Error("the record of the last " + last.What + " does not fit this table");
    // A row past the current end is listed without its bytes being read, because the count test
    // comes first.
    std::vector<std::string> touched;
    for (const BatchRow& row : last.Rows)
        if (row.Record >= RecordCount() || file_->Record(row.Record) != row.After)
            touched.push_back(CodeIn(*file_, row.After));
    if (!touched.empty())
        return Error("the last " + last.What + " cannot be undone: the rows of code " +
                     CodeList(touched) + " changed since");
    BatchRecord undo;
    undo.What = "undo";
    undo.CountBefore = undo.CountAfter = RecordCount();
    undo.RecordLength = last.RecordLength;
    BatchOutcome outcome;
    // The undo's rows swap the batch's rows: each starts from what the batch wrote and goes back
    // to what was there. Its rows are never marked added, and its count stays the same, so the
    // file never shrinks.
    for (BatchRow& row : last.Rows) {
        std::string back = row.Added ? row.After : std::move(row.Before);
        // A row the batch added cannot leave the file (records are
        // bookmarks): it is deleted, as the operator deletes one.
        if (row.Added) back[0] = '*';
        // Rows the batch added count as removed, and all others count as changed.
        ++(row.Added ? outcome.Removed : outcome.Changed);
        undo.Rows.push_back({row.Record, false, std::move(row.After), std::move(back)});
    }
    auto written = WriteBatch(std::move(undo), outcome);
    if (auto* done = std::get_if<BatchOutcome>(&written))
        AuditBatch(last.What, "undo of " + last.What, *done);
    return written;
}

// The steps run in a fixed order: refusals that leave nothing written, a flush, the batch's
// record, the journal's "batch" line, all rows in one write, then the key and observers, and the
// "batch-done" line. A failure after the journal line leaves unfinishedBatch_ set, so the batch
// can be completed later.
std::variant<BatchOutcome, FileError> ArticleTable::WriteBatch(BatchRecord batch,
                                                               BatchOutcome outcome) {
    if (readOnly_) return Error("the table is open for reading only: nothing was written");
    // CountAfter − CountBefore is the number of rows added, which is 0 for an undo.
    if (std::string why = RoomFor(batch.CountAfter - batch.CountBefore); !why.empty())
        return Error("nothing was written: " + why);
    // Added rows take bookmarks from CountBefore on, so rows appended since the plan would be
    // overwritten by them.
    if (batch.CountBefore != RecordCount()) return Error("the table changed under the batch");
    // An opening that finds the batch unfinished replays no line before it:
    // the rows booked so far must be on disk first.
    if (auto error = Flush()) return Error("nothing was written: " + error->Describe());
    batch.Id = NewBatchId();
    outcome.Id = batch.Id;
    outcome.What = batch.What;
    if (auto error = WriteBatchRecord(BatchPath(), batch)) return *error;
    if (auto error = journal_->Append("batch id=" + batch.Id + " what=" + batch.What +
                                      " rows=" + std::to_string(batch.Rows.size())))
        return *error;
    // From here a failure leaves the batch to be completed at the next opening.
    FieldMask touched = batch.CountAfter > batch.CountBefore ? AllFields : 0;
    std::vector<std::pair<uint32_t, std::string>> writes;
    writes.reserve(batch.Rows.size());
    for (const BatchRow& row : batch.Rows) {
        // The changed fields are taken before the write, while the file still holds the old bytes.
        if (!row.Added) touched |= ChangedFields(row.Record, row.After);
        writes.emplace_back(row.Record, row.After);
    }
    std::optional<FileError> error = DetachIndexIfTouched(touched);
    if (!error) error = file_->WriteRecords(writes, batch.CountAfter, Today());
    // The batch's record and journal line exist already, so the batch is left marked unfinished
    // instead of being forgotten.
    if (error) {
        unfinishedBatch_ = batch.Id;
        return *error;
    }
    // Taking a code out of the key looks for another row with it: for more
    // than a few rows the key is built again instead, in one pass.
    std::size_t keyChanges = 0;
    // A row changes the key when it is added, when its deletion flag changes, or when its code
    // changes. With more than ManyRows such rows, the key is rebuilt in one pass.
    for (const BatchRow& row : batch.Rows)
        keyChanges += row.Added || row.Before[0] != row.After[0] ||
                      CodeIn(*file_, row.Before) != CodeIn(*file_, row.After);
    const bool rebuild = keyChanges > ManyRows;
    const bool manyRows = batch.Rows.size() > ManyRows;
    if (rebuild) {
        barCodes_ = BarCodeIndex(*file_, BarCodeField);
        barCodes_.Build();
    }
    for (const BatchRow& row : batch.Rows) {
        // A first byte of '*' marks a deleted row, which has no place in the key.
        const bool wasVisible = !row.Added && row.Before[0] != '*';
        const bool isVisible = row.After[0] != '*';
        const std::string oldCode = row.Added ? std::string() : CodeIn(*file_, row.Before);
        const std::string newCode = CodeIn(*file_, row.After);
        // After a rebuild the key is already right, so these per-row updates are skipped.
        if (!rebuild && wasVisible && (!isVisible || oldCode != newCode))
            barCodes_.Remove(oldCode, row.Record);
        if (!rebuild && isVisible && (!wasVisible || oldCode != newCode)) barCodes_.Add(row.Record);
        if (!manyRows)
            Notify(row.Added    ? ArticleChange::Kind::Inserted
                   : !isVisible ? ArticleChange::Kind::Deleted
                                : ArticleChange::Kind::Edited,
                   row.Record);
    }
    // Many rows are told as one change of the whole table: a view that
    // places each row anew would take its time over every one.
    if (manyRows) Notify(ArticleChange::Kind::Repaired, batch.Rows.front().Record);
    // The rows are on disk, but the journal still shows the batch as open, so it stays marked
    // unfinished.
    if (auto done = journal_->Append("batch-done id=" + batch.Id)) {
        unfinishedBatch_ = batch.Id;
        return FileError{done->File, 0,
                         "the rows are written but the journal could not note it: " +
                             done->Message};
    }
    return outcome;
}

// One entry a batch, an undo under the action of what it takes back: the
// rows themselves are in the batch's record beside the table.
void ArticleTable::AuditBatch(const std::string& what, const std::string& verb,
                              const BatchOutcome& outcome) const {
    // "reprice" is logged as a price batch and any other What as an import; an undo is logged
    // under the action of the batch it takes back.
    Audit::Record(what == "reprice" ? AuditAction::PriceBatch : AuditAction::Import, "",
                  verb + " " + outcome.Id + " of " + Path() + ": " +
                      std::to_string(outcome.Changed) + " changed, " +
                      std::to_string(outcome.Added) + " added, " + std::to_string(outcome.Removed) +
                      " removed");
}

// For a batch the journal left open under `id`, the batch's record is read and every row's After
// bytes are written again. Rows already written before the stop get the same bytes, so the replay
// can run over a partial write. A record with another id or another record length is not replayed.
// On failure the batch stays unfinished with a note; on success the key is rebuilt.
void ArticleTable::CompleteBatch(const std::string& id) {
    auto read = ReadBatchRecord(BatchPath());
    std::optional<FileError> error;
    if (auto* failed = std::get_if<FileError>(&read)) error = *failed;
    const BatchRecord* batch = std::get_if<BatchRecord>(&read);
    if (batch && (batch->Id != id || batch->RecordLength != file_->Header().RecordLength))
        error = Error("the record of the batch of changes does not match the journal");
    if (!error) {
        std::vector<std::pair<uint32_t, std::string>> writes;
        writes.reserve(batch->Rows.size());
        for (const BatchRow& row : batch->Rows)
            writes.emplace_back(row.Record, row.After);
        // The larger of the two counts keeps rows the file already holds when the stop came after
        // it grew.
        const uint32_t count = std::max(batch->CountAfter, RecordCount());
        // Which fields the stopped write changed is not known, so every field counts as touched.
        error = DetachIndexIfTouched(AllFields);
        if (!error) error = file_->WriteRecords(writes, count, Today());
        if (!error) error = journal_->Append("batch-done id=" + id + " completed=at-opening");
    }
    if (error) {
        unfinishedBatch_ = id;
        Note("The " + (batch ? batch->What : std::string("batch of changes")) +
             " stopped before it ended could not be completed: " + error->Describe());
        return;
    }
    barCodes_ = BarCodeIndex(*file_, BarCodeField);
    barCodes_.Build();
    Note("The " + batch->What + " stopped before it ended was completed (" +
         std::to_string(batch->Rows.size()) + " rows)");
}
