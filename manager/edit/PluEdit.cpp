#include "edit/PluEdit.h"

#include "edit/StoreField.h"
#include "edit/VatCodes.h"
#include "image/EcrConfigImage.h"

#include <algorithm>

namespace PluEdit {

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
    const Plu& p = image.Plus[plu];
    switch (column) {
    case Description:
        return p.Descr;
    case Price:
        return std::to_string(p.Price);
    case MajorDept:
        return std::to_string(p.MajorDept + 1);
    case BarCode:
        return p.BarCode;
    case Open:
        return p.OpenPrice ? "1" : "0";
    default:
        return p.SingleItem ? "1" : "0";
    }
}

EditOutcome Commit(EcrConfigImage& image, int plu, int column, std::string_view text) {
    if (plu < 1 || plu > LastPlu(image.Model) || column < 1 || column > Columns)
        return EditOutcome::Invalid;
    const FieldRule rule = Rule(column, image.Model);
    if (!FieldAccepts(rule, text)) return EditOutcome::Invalid;
    Plu& p = image.Plus[plu];
    bool changed = false;
    switch (column) {
    case Description:
        changed = StoreText(p.Descr, text, rule.width);
        break;
    case Price:
        changed = StoreNumber(p.Price, *WholeNumber(text));
        break;
    case MajorDept:
        changed = StoreNumber(p.MajorDept, *WholeNumber(text) - 1);
        break;
    case BarCode:
        changed = StoreText(p.BarCode, text, rule.width);
        break;
    case Open:
        changed = StoreNumber(p.OpenPrice, *WholeNumber(text));
        break;
    default:
        changed = StoreNumber(p.SingleItem, *WholeNumber(text));
        break;
    }
    if (!changed) return EditOutcome::Unchanged;
    image.Modified = true;
    if (plu > image.PluInUse) image.PluInUse = static_cast<int16_t>(plu);
    return EditOutcome::Stored;
}

} // namespace PluEdit
