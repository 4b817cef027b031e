/*
 * Picks the model and type codes out of a register's identification reply and turns them into the
 * model's table sizes. LastGroup finds the code group, the two public readers take it apart or
 * test for it, and ApplyModelDefaults sets the sizes from it.
 */
#include "image/ModelDefaults.h"

#include "image/EcrModel.h"

namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

namespace {

// Where the minus of the last group stands, or npos.
std::size_t LastGroup(std::string_view reply) {
    std::size_t group = std::string_view::npos;
    // Starting at 2 keeps reply[at - 2] in range; in "05-0B 11-2A" the minus after "11" is the
    // last group, giving model "11" and type "2A".
    for (std::size_t at = 2; at < reply.size(); ++at)
        if (reply[at] == '-' && IsDigit(reply[at - 2]) && IsDigit(reply[at - 1])) group = at;
    return group;
}

} // namespace

IdentificationCodes FindIdentificationCodes(std::string_view reply) {
    IdentificationCodes codes;
    if (const std::size_t at = LastGroup(reply); at != std::string_view::npos) {
        codes.ModelCode = std::string(reply.substr(at - 2, 2));
        codes.TypeCode = std::string(reply.substr(at + 1, 2));
    }
    return codes;
}

bool HasIdentificationCodes(std::string_view reply) {
    return LastGroup(reply) != std::string_view::npos;
}

// The rows apply in order, a later one overriding an earlier one.
void ApplyModelDefaults(EcrModel& model, const IdentificationCodes& codes) {
    model.ModelCode = codes.ModelCode;
    if (model.SetFromTypeRead) return;
    const char x = codes.TypeCode.size() > 0 ? codes.TypeCode[0] : '\0';
    const char y = codes.TypeCode.size() > 1 ? codes.TypeCode[1] : '\0';
    // Type "1B" gives 5 departments and 1500 PLUs; type "0A" gives 8 and 2000 before the model
    // rows below.
    model.DeptCount = x == '1' ? 5 : 8;
    model.PluCount = y == 'B' ? 1500 : 2000;
    if (y != 'A') {
        model.CashierNameLen = 20;
        model.LineLen = 24;
        model.HeaderLineCount = 5;
    } else if (codes.ModelCode == "08") {
        model.DeptCount = 16;
        model.CashierNameLen = 12;
        model.LineLen = 15;
        model.HeaderLineCount = 7;
    } else if (codes.ModelCode == "11") {
        model.DeptCount = 16;
        model.PluCount = 2000;
        model.CashierNameLen = 14;
        model.LineLen = 18;
        model.HeaderLineCount = 7;
        // Model 11 also narrows the VAT rates to 5 and holds amounts without decimals.
        model.VatCount = 5;
        model.AmountDecimals = 0;
        model.BarCodeEnabled = true;
        model.EntryLimitEnabled = false;
    } else {
        model.CashierNameLen = 14;
        model.LineLen = 18;
        model.HeaderLineCount = 7;
    }
}
