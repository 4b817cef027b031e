#include "image/CashierRecord.h"

#include "image/CharacterTable.h"
#include "image/DumpNumbers.h"

namespace {

constexpr std::size_t AmountSize = 6;
constexpr std::size_t MaxNameLen = 20;

// Report slots of the amounts, in the order the register sends them. Without
// currencies the register leaves out the net amount and reports two tenders
// (check and other tenders).
std::vector<int> SlotsFor(int currencyCount) {
    const int tenders = currencyCount > 0 ? currencyCount : 2;
    std::vector<int> slots{1};
    if (currencyCount > 0) slots.push_back(0);
    slots.insert(slots.end(), {8, 9, 10});
    for (int tender = 1; tender <= tenders; ++tender)
        slots.push_back(10 + tender);
    return slots;
}

int NameLength(int cashierNameLen) {
    return cashierNameLen > 0 ? cashierNameLen : 0;
}

} // namespace

std::size_t CashierRecord::SizeFor(int cashierNameLen, int currencyCount) {
    return static_cast<std::size_t>(NameLength(cashierNameLen)) +
           AmountSize * SlotsFor(currencyCount).size();
}

CashierRecord DecodeCashierRecord(std::string_view record, int cashierNameLen, int currencyCount,
                                  const CharacterTable& table) {
    CashierRecord cashier;
    const std::size_t nameLen = static_cast<std::size_t>(NameLength(cashierNameLen));
    cashier.Name = table.DecodeText(record.substr(0, std::min(nameLen, MaxNameLen)));
    std::size_t at = nameLen;
    for (int slot : SlotsFor(currencyCount)) {
        cashier.Amounts.push_back({slot, DumpInt48(record, at)});
        at += AmountSize;
    }
    return cashier;
}
