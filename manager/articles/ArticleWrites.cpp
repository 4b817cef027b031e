// Every write the station makes to the article table: edits, inserts,
// deletions and sale bookings. Each one writes whole records in place; all
// but the bookings wait for the disk before they return, and a booking
// waits for its journal line only.
#include "articles/ArticleTable.h"

#include "audit/AuditTrail.h"
#include "common/Rounding.h"

#include <cmath>
#include <filesystem>

namespace {

constexpr FieldMask SaleFigureFields =
    (1ULL << SoldQtyField) | (1ULL << StockQtyField) | (1ULL << SoldAmtField);
constexpr FieldMask AllFields = ~0ULL;
// Amounts the station books at most, in minor units either way.
constexpr int64_t MostAmount = 1'000'000'000'000'000'000;

std::string TrimmedField(const DbfFile& file, std::string_view bytes, std::size_t field) {
    return std::string(TrimField(file.FieldIn(bytes, field)));
}

RowFigures FiguresIn(const DbfFile& file, std::string_view bytes) {
    return {TrimmedField(file, bytes, SoldQtyField), TrimmedField(file, bytes, StockQtyField),
            TrimmedField(file, bytes, SoldAmtField)};
}

std::string RowName(uint32_t record) {
    return "record " + std::to_string(record + 1);
}

// "record 13 (8001234567890)": the row as the operator finds it again.
std::string AuditRow(uint32_t record, std::string_view code) {
    return RowName(record) + " (" + std::string(code) + ")";
}

// One entry per field the operator changed: which row, which field, the old
// and the new text as the file holds them.
void RecordFieldEdits(const DbfFile& file, uint32_t record, std::string_view code,
                      std::string_view before, std::string_view after, FieldMask changed) {
    for (std::size_t field = 0; field < file.FieldCount(); ++field) {
        if ((changed & FieldBit(field)) == 0) continue;
        Audit::Record(AuditAction::ArticleEdit, "",
                      AuditRow(record, code) + ", " + file.FieldAt(field).Name + ": " +
                          std::string(TrimField(file.FieldIn(before, field))) + " -> " +
                          std::string(TrimField(file.FieldIn(after, field))));
    }
}

// The values of a row the station adds: an article that cannot be sold
// until the operator completes it.
DbfValue EmptyArticleValue(int field, char type) {
    switch (field) {
    case BarCodeField:
        return std::string();
    case NameField:
        return std::string(" ");
    case MajorPluField:
    case InternalField:
        return false;
    case LinkField:
        return type == 'C' ? DbfValue(std::string("0")) : DbfValue(0.0);
    default:
        return 0.0;
    }
}

} // namespace

std::optional<FileError> ArticleTable::ApplyChanges(std::string& bytes, const RowEdit& edit) const {
    for (const auto& [field, value] : edit.Changes()) {
        if (field >= file_->FieldCount())
            return Error(RowName(edit.Record()) + ": the table has no field " +
                         std::to_string(field + 1));
        const DbfField& shape = file_->FieldAt(field);
        FieldBytes encoded = EncodeField(shape, value);
        if (!encoded.Fits()) return Error(RowName(edit.Record()) + ": " + encoded.Refusal);
        bytes.replace(static_cast<std::size_t>(shape.Offset), encoded.Bytes.size(), encoded.Bytes);
    }
    return std::nullopt;
}

FieldMask ArticleTable::ChangedFields(uint32_t record, std::string_view bytes) const {
    FieldMask changed = 0;
    const std::string_view old = file_->Record(record);
    for (std::size_t field = 0; field < file_->FieldCount(); ++field) {
        const DbfField& shape = file_->FieldAt(field);
        const auto at = static_cast<std::size_t>(shape.Offset);
        const auto width = static_cast<std::size_t>(shape.Width);
        if (old.substr(at, width) != bytes.substr(at, width)) changed |= FieldBit(field);
    }
    return changed;
}

std::optional<FileError> ArticleTable::DetachIndexIfTouched(FieldMask fields) {
    if (file_->Header().MdxFlag == 0 || tags_.empty()) return std::nullopt;
    if (!tagHasForClause_ && (fields & tagFields_) == 0) return std::nullopt;
    if (auto error = file_->ClearMdxFlag()) return error;
    const std::string message =
        "The index file " + std::filesystem::path(mdxPath_).filename().string() +
        " is detached from the table and must be rebuilt in the database program that made it";
    Note(message);
    return journal_->Append("note " + message);
}

std::optional<FileError> ArticleTable::PutRecord(uint32_t record, const std::string& bytes) {
    return file_->WriteRecord(record, bytes, Today());
}

std::optional<FileError> ArticleTable::Post(const RowEdit& edit) {
    const uint32_t record = edit.Record();
    if (!IsVisible(record)) return Error(RowName(record) + " is not in the table");
    if (auto error = PendingFirst()) return error;
    std::string bytes(file_->Record(record));
    if (auto error = ApplyChanges(bytes, edit)) return error;
    const FieldMask changed = ChangedFields(record, bytes);
    if (changed == 0) return std::nullopt;
    const std::string oldCode(Text(record, BarCodeField));
    const bool codeChanged = (changed & FieldBit(BarCodeField)) != 0;
    if (codeChanged) {
        const std::string newCode = TrimmedField(*file_, bytes, BarCodeField);
        if (newCode.empty()) return Error(RowName(record) + ": an article needs a code");
        if (auto other = FindCode(newCode); other && *other != record)
            return Error(RowName(record) + ": code " + newCode + " is already in the table (" +
                         RowName(*other) + ")");
    }
    if (auto error = DetachIndexIfTouched(changed)) return error;
    if (changed & SaleFigureFields) {
        const RowFigures after = FiguresIn(*file_, bytes);
        if (auto error = journal_->Append("edit " + FiguresText(record, oldCode, after)))
            return error;
    }
    if (codeChanged) barCodes_.Remove(oldCode, record);
    const std::string before(file_->Record(record));
    auto error = PutRecord(record, bytes);
    // Whichever code the row holds now (the new one, or the old one when the
    // write failed) answers for it again.
    if (codeChanged) barCodes_.Add(record);
    if (error) return error;
    RecordFieldEdits(*file_, record, oldCode, before, bytes, changed);
    Notify(ArticleChange::Kind::Edited, record);
    return std::nullopt;
}

std::variant<uint32_t, FileError> ArticleTable::Insert(const RowEdit& values) {
    std::string bytes(1, ' ');
    for (std::size_t field = 0; field < file_->FieldCount(); ++field) {
        const DbfField& shape = file_->FieldAt(field);
        FieldBytes empty;
        if (field < ArticleFieldCount)
            empty = EncodeField(shape, EmptyArticleValue(static_cast<int>(field), shape.Type));
        bytes += empty.Fits() && !empty.Bytes.empty()
                     ? empty.Bytes
                     : std::string(static_cast<std::size_t>(shape.Width), ' ');
    }
    if (auto error = ApplyChanges(bytes, values)) return *error;
    const std::string code = TrimmedField(*file_, bytes, BarCodeField);
    if (code.empty()) return Error("a new article needs a code");
    if (auto error = PendingFirst()) return *error;
    if (auto other = FindCode(code))
        return Error("code " + code + " is already in the table (" + RowName(*other) + ")");
    if (auto error = DetachIndexIfTouched(AllFields)) return *error;
    auto appended = file_->AppendRecord(bytes, Today());
    if (auto* error = std::get_if<FileError>(&appended)) return *error;
    const uint32_t record = std::get<uint32_t>(appended);
    barCodes_.Add(record);
    Audit::Record(AuditAction::ArticleInsert, "", AuditRow(record, code));
    Notify(ArticleChange::Kind::Inserted, record);
    return record;
}

std::variant<uint32_t, FileError> ArticleTable::InsertArticle(std::string_view code) {
    RowEdit values(0);
    values.Set(BarCodeField, std::string(code));
    return Insert(values);
}

std::optional<FileError> ArticleTable::Delete(uint32_t record) {
    if (!IsVisible(record)) return Error(RowName(record) + " is not in the table");
    if (auto error = PendingFirst()) return error;
    std::string bytes(file_->Record(record));
    bytes[0] = '*';
    const std::string code(Text(record, BarCodeField));
    if (auto error = PutRecord(record, bytes)) return error;
    barCodes_.Remove(code, record);
    Audit::Record(AuditAction::ArticleDelete, "", AuditRow(record, code));
    Notify(ArticleChange::Kind::Deleted, record);
    return std::nullopt;
}

std::variant<SaleBooking, FileError> ArticleTable::BookSale(uint32_t record,
                                                            const SaleQuantity& qty, int ecr) {
    return Book(record, qty, ecr, false);
}

std::variant<SaleBooking, FileError> ArticleTable::ReverseSale(uint32_t record,
                                                               const SaleQuantity& qty, int ecr) {
    return Book(record, qty, ecr, true);
}

std::variant<SaleBooking, FileError> ArticleTable::BookSale(uint32_t record, double qty, int ecr) {
    return Book(record, SaleQuantity::Nearest(qty), ecr, false);
}

std::variant<SaleBooking, FileError> ArticleTable::ReverseSale(uint32_t record, double qty,
                                                               int ecr) {
    return Book(record, SaleQuantity::Nearest(qty), ecr, true);
}

// One figure of the row moved by `change`, given in units of 10^-decimals of
// the field, in the row's bytes: the field's text and the change are added
// as exact decimals, so nothing is rounded but the quantity itself where the
// field keeps fewer places than it has.
std::optional<FileError> ArticleTable::AddToFigure(std::string& bytes, uint32_t record,
                                                   std::size_t field,
                                                   const std::optional<int64_t>& change) const {
    const DbfField& shape = file_->FieldAt(field);
    const auto old = ReadScaled(file_->FieldIn(bytes, field), shape.Decimals);
    std::optional<int64_t> sum;
    if (old && change) sum = RoundedQuotient(WideInt(*old) + *change, 1);
    if (!sum) return Error(RowName(record) + ": the figure does not fit field " + shape.Name);
    FieldBytes encoded = EncodeScaled(shape, *sum);
    if (!encoded.Fits()) return Error(RowName(record) + ": " + encoded.Refusal);
    bytes.replace(static_cast<std::size_t>(shape.Offset), encoded.Bytes.size(), encoded.Bytes);
    return std::nullopt;
}

std::variant<SaleBooking, FileError> ArticleTable::Book(uint32_t record, const SaleQuantity& qty,
                                                        int ecr, bool reverse, BookMode mode,
                                                        SaleBooking* unwritten, bool* diskRefused) {
    if (!IsVisible(record)) return Error(RowName(record) + " is not in the table");
    if (!qty.Valid()) return Error(RowName(record) + ": the quantity is not a number");
    SaleBooking booking;
    booking.Record = record;
    booking.Code = Text(record, BarCodeField);
    booking.Quantity = qty.Value();
    booking.Void = reverse;
    const double price = Number(record, PriceField);
    booking.Price = static_cast<int64_t>(std::llround(price));
    // PRICE × qty in the price's own units, rounded once: 300 × 1.005 is
    // 301.5 and books 302, 333 × 1.5 is 499.5 and books 500.
    const int priceDecimals = file_->FieldAt(PriceField).Decimals;
    const auto priceScaled = ReadScaled(file_->Field(record, PriceField), priceDecimals);
    const auto priceScale = PowerOfTen(priceDecimals);
    std::optional<int64_t> amount;
    if (priceScaled && priceScale)
        amount = RoundedQuotient(WideInt(*priceScaled) * qty.Numerator(),
                                 WideInt(qty.Denominator()) * *priceScale);
    // A quantity keyed by mistake (twenty digits before '*') is refused, not
    // booked as some other amount.
    if (!amount || !(*amount<MostAmount&& * amount> - MostAmount))
        return Error(RowName(record) + ": the amount of " + NumberText(qty.Value()) + " x " +
                     NumberText(price) + " does not fit");
    booking.Amount = *amount;
    const SaleQuantity sold = reverse ? qty.Negated() : qty;
    const auto places = [&](std::size_t field) { return file_->FieldAt(field).Decimals; };
    std::optional<int64_t> amountChange;
    if (const auto scale = PowerOfTen(places(SoldAmtField)))
        amountChange = RoundedQuotient(WideInt(reverse ? -*amount : *amount) * *scale, 1);
    std::string bytes(file_->Record(record));
    if (auto error = AddToFigure(bytes, record, SoldQtyField, sold.Scaled(places(SoldQtyField))))
        return *error;
    if (auto error =
            AddToFigure(bytes, record, StockQtyField, sold.Negated().Scaled(places(StockQtyField))))
        return *error;
    if (auto error = AddToFigure(bytes, record, SoldAmtField, amountChange)) return *error;
    // Refused before the journal names the booking, which would then hold.
    if (auto error = file_->CheckUnchanged()) return *error;
    if (mode == BookMode::Check) return booking;
    // From here on only the disk can refuse the booking.
    const auto refusedByDisk = [&](FileError error) -> std::variant<SaleBooking, FileError> {
        if (unwritten) *unwritten = booking;
        if (diskRefused) *diskRefused = true;
        return error;
    };
    // The journal lines an opening replays stay few, whatever the disk does.
    if (unflushed_ >= MostUnflushed)
        if (auto error = Flush()) return refusedByDisk(*error);
    if (auto error = DetachIndexIfTouched(SaleFigureFields)) return refusedByDisk(*error);
    booking.After = FiguresIn(*file_, bytes);
    const std::string line = std::string(reverse ? "void" : "sale") +
                             " register=" + std::to_string(ecr) +
                             " qty=" + NumberText(qty.Value()) + " price=" + NumberText(price) +
                             " amount=" + std::to_string(booking.Amount) + " " +
                             FiguresText(record, booking.Code, booking.After);
    if (auto error = journal_->Append(line)) {
        booking.After = {};
        return refusedByDisk(*error);
    }
    // From here the booking holds: the journal has it on disk. A row the
    // file refuses now is written again at the next flush, and put right
    // from the journal if the station stops first.
    tableUnsynced_ = true;
    ++unflushed_;
    ++bookings_;
    // A void takes money out of the day: whoever did it is on record.
    if (reverse)
        Audit::Record(AuditAction::Void, std::to_string(ecr),
                      AuditRow(record, booking.Code) + ", qty " + NumberText(qty.Value()) +
                          ", amount " + std::to_string(booking.Amount));
    if (auto error = file_->PutRecord(record, bytes, Today()))
        Note(RowName(record) + " (code " + booking.Code +
             ") is booked in the sales journal but could not be written to the table yet: " +
             error->Message);
    Notify(ArticleChange::Kind::Booked, record);
    return booking;
}
