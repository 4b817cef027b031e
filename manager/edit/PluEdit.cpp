/*
 * Edits the PLU table of a configuration image one field at a time. kColumns gives each of the six
 * columns its way of showing and storing a member of Plu, and Rule gives the check a typed text
 * must pass. Commit joins the two: it checks the PLU number against the model's count, and
 * CommitColumn validates and stores the text. When a change is stored, Commit records the before
 * and after text for the audit and raises PluInUse.
 */
#include "edit/PluEdit.h"
#include "edit/ImageEditAudit.h"

#include "edit/RecordColumn.h"
#include "edit/VatCodes.h"
#include "image/EcrConfigImage.h"

#include <algorithm>

namespace PluEdit {

namespace {

namespace C = RecordColumns;
// Kept in the order of the Column enum, since ShownColumn and CommitColumn index it with column -
// 1. The third entry serves the department and the VAT code alike, and shows one more than it
// stores.
constexpr RecordColumn<Plu> kColumns[Columns] = {
    C::Text<&Plu::Descr>(),   C::Number<&Plu::Price>(),   C::CountedFromOne<&Plu::MajorDept>(),
    C::Text<&Plu::BarCode>(), C::Flag<&Plu::OpenPrice>(), C::Flag<&Plu::SingleItem>(),
};

} // namespace

bool ThirdColumnIsVat(const EcrModel& model) {
    return model.ModelCode == "15";
}

FieldRule Rule(int column, const EcrModel& model) {
    switch (column) {
    case Description:
        return {FieldKind::Text, EcrLimits::DescrLen};
    case Price:
        return {FieldKind::Number, 9, 0, LargestOfDigits(9)};
    case MajorDept: {
        // On model "15" the limit is the highest VAT code: 4 rates with the exempt bit set allow 1
        // to 5. Otherwise the limit is the department count.
        const int64_t max = ThirdColumnIsVat(model) ? HighestVatCode(model) : model.DeptCount;
        // The register keeps the number in one byte, less one.
        return {FieldKind::Number, 2, 1, std::min<int64_t>(max, 256)};
    }
    case BarCode:
        return {FieldKind::Digits, EcrLimits::BarCodeLen};
    default:
        return {FieldKind::Check, 1};
    }
}

int LastPlu(const EcrModel& model) {
    return std::clamp(model.PluCount, 0, EcrLimits::MaxPlus);
}

std::string Shown(const EcrConfigImage& image, int plu, int column) {
    return ShownColumn(kColumns, image.Plus[plu], column);
}

EditOutcome Commit(EcrConfigImage& image, int plu, int column, std::string_view text) {
    if (plu < 1 || plu > LastPlu(image.Model)) return EditOutcome::Invalid;
    const std::string before = Shown(image, plu, column);
    const EditOutcome outcome = CommitColumn(kColumns, image.Plus[plu], column,
                                             Rule(column, image.Model), text, image.Modified);
    if (outcome == EditOutcome::Stored) {
        static constexpr const char* Names[] = {"",         "Description", "Price",      "Dept",
                                                "Bar code", "Open",        "Single item"};
        const char* name =
            column == MajorDept && ThirdColumnIsVat(image.Model) ? "VAT code" : Names[column];
        RecordImageEdit("PLU " + std::to_string(plu), name, before, Shown(image, plu, column));
        // PluInUse is only ever raised here, never lowered, so it covers every PLU edited so far.
        if (plu > image.PluInUse) image.PluInUse = static_cast<int16_t>(plu);
    }
    return outcome;
}

} // namespace PluEdit
