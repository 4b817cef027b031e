// Putting right, at opening, a row whose write a crash or a power cut lost or
// cut short: the journal line of every change of a row's figures is on disk
// before the row is written, and it holds the figures themselves, not the
// change, so the last line for a row since the last checkpoint holds what
// the row must hold, however many of the rows' writes reached the disk.
#include "articles/ArticleTable.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace {

// A figure as the station writes one: digits, a sign and a point at most,
// or nothing (a blank field). A line that says anything else was not
// written by a booking, and its text must not reach a numeric field.
bool IsFigure(std::string_view text) {
    if (text.empty()) return true;
    if (text.front() == '-') text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view part = point == std::string_view::npos ? "" : text.substr(point + 1);
    const auto digits = [](std::string_view run) {
        return std::all_of(run.begin(), run.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return !whole.empty() && digits(whole) && digits(part) &&
           (point == std::string_view::npos || !part.empty());
}

// The field bytes for a figure as the journal kept it: the number's text,
// right-aligned as the file stores numbers.
std::optional<std::string> FieldBytesOf(const DbfField& field, const std::string& text) {
    if (!IsFigure(text) || text.size() > static_cast<std::size_t>(field.Width)) return std::nullopt;
    return std::string(static_cast<std::size_t>(field.Width) - text.size(), ' ') + text;
}

} // namespace

void ArticleTable::RepairFromJournal() {
    std::map<uint32_t, RowFigures> latest;
    std::string pendingBatch;
    for (JournalEntry& entry : journal_->UnclosedEntries()) {
        if (entry.Kind == "batch") {
            // Every row written before a batch began was on disk by then: a
            // batch starts only between the station's writes. What the
            // batch sets is the batch's record to put right, not older lines.
            latest.clear();
            pendingBatch = entry.Batch;
        } else if (entry.Kind == "batch-done" && entry.Batch == pendingBatch) {
            pendingBatch.clear();
        } else if (entry.Record && entry.Figures) {
            latest[*entry.Record] = std::move(*entry.Figures);
        }
    }
    if (!pendingBatch.empty()) CompleteBatch(pendingBatch);
    for (const auto& [record, figures] : latest) {
        const std::string row = "Record " + std::to_string(record + 1);
        if (record >= RecordCount()) {
            Note(row + " named by the sales journal is not in the table");
            continue;
        }
        if (Figures(record) == figures) continue;
        std::string bytes(file_->Record(record));
        bool fits = true;
        const std::pair<std::size_t, const std::string*> parts[] = {
            {SoldQtyField, &figures.SoldQty},
            {StockQtyField, &figures.StockQty},
            {SoldAmtField, &figures.SoldAmt}};
        for (const auto& [field, text] : parts) {
            const DbfField& shape = file_->FieldAt(field);
            auto fieldBytes = FieldBytesOf(shape, *text);
            if (!fieldBytes)
                fits = false;
            else
                bytes.replace(static_cast<std::size_t>(shape.Offset), fieldBytes->size(),
                              *fieldBytes);
        }
        const std::string code(Text(record, BarCodeField));
        if (!fits) {
            Note(row + " (code " + code +
                 ") differs from the sales journal, which cannot be "
                 "written back into its fields");
            continue;
        }
        std::optional<FileError> error =
            journal_->Append("repair " + FiguresText(record, code, figures));
        if (!error) error = file_->WriteRecord(record, bytes, Today());
        if (error) {
            Note(row + " (code " + code +
                 ") could not be repaired from the sales journal: " + error->Describe());
            continue;
        }
        Note(row + " (code " + code + ") was repaired from the sales journal");
        Notify(ArticleChange::Kind::Repaired, record);
    }
    // Rows that already held their lines' figures may hold them only in the
    // cache of a station that was killed: they are synced before a
    // checkpoint says so.
    if (!latest.empty()) {
        tableUnsynced_ = true;
        Flush();
    }
}
