#include "edit/DeptEdit.h"

#include "edit/StoreField.h"
#include "edit/VatCodes.h"
#include "image/EcrConfigImage.h"

#include <algorithm>

namespace DeptEdit {

FieldRule Rule(int column, const EcrModel& model) {
    switch (column) {
    case Description:
        return {FieldKind::Text, EcrLimits::DescrLen};
    case Price:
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
    const Department& d = image.Departments[dept];
    switch (column) {
    case Description:
        return d.Descr;
    case Price:
        return std::to_string(d.Price);
    case VatCode:
        return std::to_string(d.VatCode + 1);
    case EntryLimit:
        return std::to_string(d.EntryLimit);
    default:
        return d.SingleItem ? "1" : "0";
    }
}

EditOutcome Commit(EcrConfigImage& image, int dept, int column, std::string_view text) {
    if (dept < 1 || dept > LastDept(image.Model) || column < 1 || column > Columns)
        return EditOutcome::Invalid;
    const FieldRule rule = Rule(column, image.Model);
    if (!FieldAccepts(rule, text)) return EditOutcome::Invalid;
    Department& d = image.Departments[dept];
    bool changed = false;
    switch (column) {
    case Description:
        changed = StoreText(d.Descr, text, rule.width);
        break;
    case Price:
        changed = StoreNumber(d.Price, *WholeNumber(text));
        break;
    case VatCode:
        changed = StoreNumber(d.VatCode, *WholeNumber(text) - 1);
        break;
    case EntryLimit:
        changed = StoreNumber(d.EntryLimit, *WholeNumber(text));
        break;
    default:
        changed = StoreNumber(d.SingleItem, *WholeNumber(text));
        break;
    }
    if (!changed) return EditOutcome::Unchanged;
    image.Modified = true;
    return EditOutcome::Stored;
}

} // namespace DeptEdit
