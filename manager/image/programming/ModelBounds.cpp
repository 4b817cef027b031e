/*
 * Derives the counts the encoders loop over from the model parameters. Each count is clamped
 * between 0 and the size of the image's table it indexes.
 */
#include "image/programming/ModelBounds.h"

#include "image/EcrConfigImage.h"

#include <algorithm>

namespace {
int Within(int value, int most) {
    // A negative value, such as an unset count, becomes 0, so loops that start at 1 write nothing.
    return std::clamp(value, 0, most);
}
} // namespace

ModelBounds ModelBounds::Of(const EcrConfigImage& image) {
    const EcrModel& model = image.Model;
    ModelBounds bounds{};
    bounds.headerLines = Within(model.HeaderLineCount, EcrLimits::MaxHeaderLines);
    bounds.lineLen = Within(model.LineLen, EcrLimits::MaxLineLen);
    bounds.vatRates = Within(model.VatCount, EcrLimits::MaxVatRates);
    bounds.departments = Within(model.DeptCount, EcrLimits::MaxDepartments);
    bounds.currencies = Within(model.CurrencyCount, EcrLimits::MaxTenders);
    bounds.cashiers = Within(image.EnabledCashiers, EcrLimits::MaxCashiers);
    bounds.cashierNameLen = Within(model.CashierNameLen, EcrLimits::MaxCashierNameLen);
    bounds.pluCount = Within(model.PluCount, EcrLimits::MaxPlus);
    // The PLUs in use are bounded by the already clamped PLU count: PluCount 1000 with PluInUse
    // 1200 gives 1000.
    bounds.plusInUse = Within(image.PluInUse, bounds.pluCount);
    return bounds;
}
