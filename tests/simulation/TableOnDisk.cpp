/*
 * Reads the article table file as it stands on disk and follows the journal file as it grows, so a
 * test can check that each row's figures match the journal's last ones. ReadTableOnDisk parses the
 * header, checks the article fields and collects the rows that are not deleted, keyed by bar code,
 * with their figures as text and as numbers. JournalFollower reads only the bytes added since its
 * last call, keeps an unfinished last line until its newline arrives, and remembers each record's
 * latest figures. Disagreement compares those figures with a table read.
 */
#include "TableOnDisk.h"

#include "articles/ArticleFields.h"
#include "articles/DbfHeader.h"
#include "articles/DbfValue.h"
#include "common/WholeFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace vemo::simulation {
namespace {

// The whole file, or nothing when it cannot be opened (plain POSIX: this
// runs after every step that booked something).
std::string ReadAll(const std::string& path, bool& opened, std::size_t from = 0) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // opened tells the caller whether the file could be opened, so a missing file can be told
    // apart from an empty one.
    opened = fd >= 0;
    if (!opened) return bytes;
    char buffer[16384];
    // The file is read with pread in 16 KiB chunks starting at `from`, until a read returns zero
    // or fails; a failed read ends the loop with what was read so far.
    for (off_t at = static_cast<off_t>(from);;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    ::close(fd);
    return bytes;
}

std::string FieldText(const std::string& bytes, const DbfHeader& header, uint32_t record,
                      int field) {
    const DbfField& f = header.Fields[static_cast<std::size_t>(field)];
    // A field's bytes start at its record's offset plus the field's offset within the record;
    // TrimField then strips the padding.
    const std::size_t at =
        static_cast<std::size_t>(header.RecordOffset(record)) + static_cast<std::size_t>(f.Offset);
    return std::string(
        TrimField(std::string_view(bytes).substr(at, static_cast<std::size_t>(f.Width))));
}

} // namespace

TableOnDisk ReadTableOnDisk(const std::string& path) {
    TableOnDisk table;
    bool opened = false;
    const std::string bytes = ReadAll(path, opened);
    if (!opened) {
        table.problem = path + " is missing";
        return table;
    }
    auto parsed = ParseDbfHeader(bytes, bytes.size());
    if (auto* error = std::get_if<std::string>(&parsed)) {
        table.problem = path + ": " + *error;
        return table;
    }
    const DbfHeader& header = std::get<DbfHeader>(parsed);
    if (std::string fields = CheckArticleFields(header); !fields.empty()) {
        table.problem = path + ": " + fields;
        return table;
    }
    for (uint32_t record = 0; record < header.RecordCount; ++record) {
        // A '*' in a record's first byte marks a deleted dBase record, and such rows are left out.
        if (bytes[static_cast<std::size_t>(header.RecordOffset(record))] == '*') continue;
        TableOnDisk::Row row;
        row.record = record;
        row.soldQtyText = FieldText(bytes, header, record, SoldQtyField);
        row.stockQtyText = FieldText(bytes, header, record, StockQtyField);
        row.soldAmtText = FieldText(bytes, header, record, SoldAmtField);
        row.soldQty = ReadNumber(row.soldQtyText);
        row.stockQty = ReadNumber(row.stockQtyText);
        row.soldAmt = ReadNumber(row.soldAmtText);
        // Rows are keyed by trimmed bar code, so a later record with the same code replaces an
        // earlier one.
        table.rows[FieldText(bytes, header, record, BarCodeField)] = row;
    }
    return table;
}

void JournalFollower::ReadNewLines() {
    bool opened = false;
    std::string added = ReadAll(path_, opened, offset_);
    if (!opened) return;
    // The offset moves past what was read, so the next call starts where this one stopped.
    offset_ += added.size();
    partial_ += added;
    std::size_t start = 0;
    for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const JournalEntry entry =
            ParseJournalLine(std::string_view(partial_).substr(start, end - start));
        // Lines without a record number or figures are ignored, and a later line for the same
        // record replaces the earlier one.
        if (entry.Record && entry.Figures) last_[*entry.Record] = *entry.Figures;
    }
    // Only complete lines are dropped: with "a\nb" buffered, "a" is parsed and "b" waits for the
    // rest of its line.
    partial_.erase(0, start);
}

std::string JournalFollower::Disagreement(const TableOnDisk& table) {
    ReadNewLines();
    // Only records the journal mentions are compared, and as text; the first mismatch is returned,
    // and an empty string means they all agree.
    for (const auto& [code, row] : table.rows) {
        const auto found = last_.find(row.record);
        if (found == last_.end()) continue;
        const RowFigures onDisk{row.soldQtyText, row.stockQtyText, row.soldAmtText};
        if (found->second != onDisk)
            return "the journal's last figures for " + code + " are " + found->second.SoldQty +
                   "/" + found->second.StockQty + "/" + found->second.SoldAmt +
                   ", the table holds " + onDisk.SoldQty + "/" + onDisk.StockQty + "/" +
                   onDisk.SoldAmt;
    }
    return {};
}

} // namespace vemo::simulation
