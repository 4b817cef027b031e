/*
 * Edits one cell of the department table in the configuration image. Rule gives the limits a
 * column's text must meet, Shown passes a department to ShownColumn with the column table, and
 * Commit checks and stores a typed text, then writes an audit line with the cell as shown before
 * and after. Departments are addressed from 1.
 */
#include "edit/DeptEdit.h"
#include "edit/ImageEditAudit.h"

#include "edit/RecordColumn.h"
#include "edit/VatCodes.h"
#include "image/EcrConfigImage.h"

#include <algorithm>

namespace DeptEdit {

namespace {

namespace C = RecordColumns;
constexpr RecordColumn<Department> kColumns[Columns] = {
    C::Text<&Department::Descr>(),
    C::Number<&Department::Price>(),
    C::CountedFromOne<&Department::VatCode>(),
    C::Number<&Department::EntryLimit>(),
    C::Flag<&Department::SingleItem>(),
};

} // namespace

FieldRule Rule(int column, const EcrModel& model) {
    switch (column) {
    case Description:
        return {FieldKind::Text, EcrLimits::DescrLen};
    case Price:
        // Nine digits, so at most 999999999.
        return {FieldKind::Number, 9, 0, LargestOfDigits(9)};
    case VatCode:
        return {FieldKind::Number, 2, 1, HighestVatCode(model)};
    case EntryLimit:
        return {FieldKind::Number, 2, 0, 9};
    default:
        return {FieldKind::Check, 1};
    }
}

int LastDept(const EcrModel& model) {
    return std::clamp(model.DeptCount, 0, EcrLimits::MaxDepartments);
}

std::string Shown(const EcrConfigImage& image, int dept, int column) {
    return ShownColumn(kColumns, image.Departments[dept], column);
}

EditOutcome Commit(EcrConfigImage& image, int dept, int column, std::string_view text) {
    // A department outside 1 to the model's count is refused before the table is touched.
    if (dept < 1 || dept > LastDept(image.Model)) return EditOutcome::Invalid;
    // Captured before storing, for the audit line.
    const std::string before = Shown(image, dept, column);
    const EditOutcome outcome = CommitColumn(kColumns, image.Departments[dept], column,
                                             Rule(column, image.Model), text, image.Modified);
    if (outcome == EditOutcome::Stored) {
        // Indexed by column number, so the empty first entry lines Description up with 1.
        static constexpr const char* Names[] = {"",         "Description", "Price",
                                                "VAT code", "Entry limit", "Single item"};
        RecordImageEdit("Department " + std::to_string(dept), Names[column], before,
                        Shown(image, dept, column));
    }
    return outcome;
}

} // namespace DeptEdit
