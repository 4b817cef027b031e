#pragma once

#include "image/EcrModel.h"

#include <ostream>

// Every field of a model, so that a failed comparison of two models says
// which fields differ. Include it in every test file that compares models:
// a test binary prints with whichever printer its first such file saw.
inline std::ostream& operator<<(std::ostream& stream, const EcrModel& m) {
    std::ostream* out = &stream;
    *out << "{ModelCode \"" << m.ModelCode << "\" DeptCount " << m.DeptCount << " PluCount "
         << m.PluCount << " CurrencyCount " << m.CurrencyCount << " CashierNameLen "
         << m.CashierNameLen << " LineLen " << m.LineLen << " HeaderLineCount " << m.HeaderLineCount
         << " VatCount " << int{m.VatCount} << " VatFlags " << int{m.VatFlags} << " SetupByte "
         << int{m.SetupByte} << " OptionMask " << m.OptionMask << " BarCodeEnabled "
         << m.BarCodeEnabled << " EntryLimitEnabled " << m.EntryLimitEnabled
         << " CurrenciesEnabled " << m.CurrenciesEnabled << " Fiscal " << m.Fiscal
         << " ClosingLine " << m.ClosingLine << " TotalKey '" << m.TotalKey << "' AmountDecimals "
         << int{m.AmountDecimals} << " SetFromTypeRead " << m.SetFromTypeRead << "}";
    return stream;
}
