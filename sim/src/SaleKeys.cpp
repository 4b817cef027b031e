/*
 * Simulates a register's keyboard during a sale. press takes one key together with the digits
 * keyed before it. Some keys only set modifiers (quantity, minus, shift, an entered price).
 * Department, PLU, void and total keys act on those modifiers and then call clear, so the next
 * item starts afresh. Both kinds of sale end in book, which adds to the department counters,
 * prints into receiptLines, adds to receiptTotal and remembers the line in lastItem for the void
 * key. closeReceipt moves receiptTotal into the shift totals, and takeReceiptLines hands the
 * printed lines to the caller.
 */
#include "sim/SaleKeys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vemo::sim {

// Resets only the per-item modifiers; receiptTotal, lastItem and the printed lines are left alone
// for the void and total keys.
void SaleKeys::clear() {
    description.clear();
    quantity = 1.0;
    negate = false;
    shifted = false;
    priceEntered = false;
    enteredPrice = 0;
}

// Swapping with an empty vector leaves the buffer empty, so each printed line is handed out once.
std::vector<std::string> SaleKeys::takeReceiptLines() {
    std::vector<std::string> lines;
    lines.swap(receiptLines);
    return lines;
}

void SaleKeys::press(char key, const std::string& entry) {
    switch (key) {
    case '*':
        // The quantity holds until the next sale or clear: "3" then '*' sells three of the next
        // item, and '*' keyed alone puts it back to one.
        quantity = entry.empty() ? 1.0 : std::strtod(entry.c_str(), nullptr);
        break;
    case '-':
        negate = true;
        break;
    case 'L':
        // Alone it voids the last item; after digits it enters a price.
        if (entry.empty()) {
            voidLastItem();
            break;
        }
        priceEntered = true;
        // Only sellPlu reads the entered price; a department key takes its own digits as the
        // price.
        enteredPrice = static_cast<int32_t>(std::strtol(entry.c_str(), nullptr, 10));
        break;
    case 'F':
        shifted = true;
        break;
    case 'I':
        sellPlu(entry);
        break;
    case 'K':
        clear();
        break;
    case 'X':
    case 'm':
        closeReceipt();
        break;
    default:
        // Keys P to W are departments 0 to 7, or 8 to 15 after F: 'R' is 2, and F then 'R' is 10.
        // The shift stays on until clear.
        if (key >= 'P' && key <= 'W') sellDepartment(key - 'P' + (shifted ? 8 : 0), entry);
        break;
    }
}

// Digits keyed before the department key override its preset price. For example, a price of 100
// with quantity 3 books llround(300.0) = 300.
void SaleKeys::sellDepartment(int department, const std::string& entry) {
    // A department key beyond the register's departments sells nothing; the
    // line is refused, as an unknown PLU's is.
    if (department >= memory.model.departmentCount || department >= 16) {
        clear();
        refused = true;
        return;
    }
    DepartmentItem& dept = memory.departments[static_cast<size_t>(department)];
    int64_t price = entry.empty() ? dept.price : std::strtoll(entry.c_str(), nullptr, 10);
    int64_t amount = std::llround(static_cast<double>(price) * quantity);
    book(department, amount, quantity, description.empty() ? dept.description : description);
    clear();
}

// A short number is a PLU number; a longer one a bar code.
void SaleKeys::sellPlu(const std::string& entry) {
    // An entry of up to four digits between 1 and the number of PLUs is a PLU number, so "12"
    // takes plus[11]. Anything else is sought as a bar code, including "9999" on a 500-PLU
    // register.
    PluItem* found = nullptr;
    long long number = std::strtoll(entry.c_str(), nullptr, 10);
    if (entry.size() <= 4 && number >= 1 && static_cast<size_t>(number) <= memory.plus.size()) {
        found = &memory.plus[static_cast<size_t>(number - 1)];
    } else if (!entry.empty()) {
        std::string code = entry.substr(entry.find_first_not_of('0') == std::string::npos
                                            ? entry.size()
                                            : entry.find_first_not_of('0'));
        // Leading zeros are dropped on both sides, so "00012345" matches a stored "12345". An
        // entry of only zeros becomes empty and never matches.
        for (PluItem& plu : memory.plus) {
            std::string stored =
                plu.barCode.substr(plu.barCode.find_first_not_of('0') == std::string::npos
                                       ? plu.barCode.size()
                                       : plu.barCode.find_first_not_of('0'));
            if (!code.empty() && stored == code) {
                found = &plu;
                break;
            }
        }
    }
    // A slot with no description and no price is an empty PLU; it sells only when a price was
    // entered with 'L'.
    if (found == nullptr || (found->description.empty() && found->price == 0 && !priceEntered)) {
        // An unknown PLU sells nothing and prints nothing; the line is refused.
        clear();
        refused = true;
        return;
    }
    int64_t price = priceEntered ? enteredPrice : found->price;
    int64_t amount = std::llround(static_cast<double>(price) * quantity);
    int sign = negate ? -1 : 1;
    // Quantities are kept in thousandths, with the sign of the sale: two items sold with the minus
    // key take 2000 off. Only an open-price PLU keeps its own amount.
    found->soldQuantity += static_cast<int32_t>(std::llround(quantity * 1000.0)) * sign;
    if (found->openPrice) found->soldAmount += static_cast<int32_t>(amount) * sign;
    const std::string text = description.empty() ? found->description : description;
    long pluIndex = found - memory.plus.data();
    book(found->department, amount, quantity, text);
    // book leaves lastItem without a PLU, so the PLU index and thousandths are filled in after it,
    // for voidLastItem to take back.
    lastItem.pluIndex = pluIndex;
    lastItem.thousandths = static_cast<int32_t>(std::llround(quantity * 1000.0)) * sign;
    clear();
}

void SaleKeys::voidLastItem() {
    // There is nothing to void unless lastItem names a department and holds a non-zero amount.
    if (lastItem.department < 0 || lastItem.amount == 0) return;
    if (lastItem.department < 16) {
        DepartmentItem& dept = memory.departments[static_cast<size_t>(lastItem.department)];
        dept.soldAmount -= static_cast<int32_t>(lastItem.amount);
    }
    if (lastItem.pluIndex >= 0 && static_cast<size_t>(lastItem.pluIndex) < memory.plus.size()) {
        PluItem& plu = memory.plus[static_cast<size_t>(lastItem.pluIndex)];
        plu.soldQuantity -= lastItem.thousandths;
        if (plu.openPrice) plu.soldAmount -= static_cast<int32_t>(lastItem.amount);
    }
    // lastItem.amount already carries the sign book gave it, so the void total adds its size: 300
    // for a line of either -300 or 300.
    memory.totals.voidAmount += lastItem.amount < 0 ? -lastItem.amount : lastItem.amount;
    ++memory.totals.voidCount;
    print("VOID " + lastItem.text, formatAmount(-lastItem.amount));
    // Printing -amount and subtracting amount undoes the line both on paper and in the receipt
    // total.
    receiptTotal -= lastItem.amount;
    lastItem = SoldItem{};
    clear();
}

void SaleKeys::book(int department, int64_t amount, double itemQuantity, const std::string& text) {
    // The minus key turns the sale into a refund. The amount is booked negative everywhere below,
    // and its size also counts as a void.
    if (negate) amount = -amount;
    if (department >= 0 && department < 16) {
        DepartmentItem& dept = memory.departments[static_cast<size_t>(department)];
        dept.soldAmount += static_cast<int32_t>(amount);
        // Item counts are whole numbers: a quantity of 2.4 adds 2, and one of 0.5 adds 1, since
        // llround rounds halves away from zero.
        dept.itemsSold += static_cast<uint32_t>(std::llround(std::fabs(itemQuantity)));
    }
    if (negate) {
        memory.totals.voidAmount += -amount;
        ++memory.totals.voidCount;
    }
    // Any quantity other than exactly one gets a line of its own above the item, such as "2.5 X".
    if (itemQuantity != 1.0) {
        char line[32];
        std::snprintf(line, sizeof line, "%g X", itemQuantity);
        print(line, "");
    }
    print(text, formatAmount(amount));
    lastItem = SoldItem{department, -1, amount, 0, text};
    receiptTotal += amount;
    ++itemsOnReceipt;
}

void SaleKeys::closeReceipt() {
    if (!receiptOpen()) return;
    print("TOTAL", formatAmount(receiptTotal));
    SalesCounters& t = memory.totals;
    t.cashAmount += receiptTotal;
    ++t.cashCount;
    t.dailyNetTotal += receiptTotal;
    // An hour outside 0 to 23 is counted in hour 0 rather than indexing past the 24 buckets.
    size_t hour = static_cast<size_t>(hourOfDay < 0 || hourOfDay > 23 ? 0 : hourOfDay);
    ++t.hourReceipts[hour];
    t.hourAmount[hour] += receiptTotal;
    // Every receipt is credited to the first cashier.
    CashierItem& cashier = memory.cashiers[0];
    cashier.gross += receiptTotal;
    cashier.net += receiptTotal;
    cashier.cash += receiptTotal;
    receiptTotal = 0;
    itemsOnReceipt = 0;
    // A paid receipt is closed: the void key has nothing left to take back.
    lastItem = SoldItem{};
    clear();
}

std::string SaleKeys::formatAmount(int64_t amount) const {
    // A register keeps 0 to 3 decimals; anything else in its memory is shown
    // with 3 rather than overrunning the text.
    const int decimals = std::min<int>(memory.options.amountDecimals, 3);
    // scale is 10 to the power of decimals. With 2 decimals, -1234 prints as "-12.34" and 5 as
    // "0.05", the zero padding filling the fraction.
    int64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    int64_t magnitude = amount < 0 ? -amount : amount;
    // Room for a sign, two 19-digit numbers, the point and the end.
    char text[48];
    if (decimals == 0)
        std::snprintf(text, sizeof text, "%s%lld", amount < 0 ? "-" : "",
                      static_cast<long long>(magnitude));
    else
        std::snprintf(text, sizeof text, "%s%lld.%0*lld", amount < 0 ? "-" : "",
                      static_cast<long long>(magnitude / scale), decimals,
                      static_cast<long long>(magnitude % scale));
    return text;
}

// Description on the left, amount on the right, in the 23 columns a
// receipt line carries on the line.
void SaleKeys::print(const std::string& left, const std::string& right) {
    // Both sides are cut to 12 characters, and the right one is written last, so it wins where
    // they meet. "COFFEE" and "5.49" give COFFEE at the left edge and 5.49 ending in the last
    // column.
    std::string line(kReceiptColumns, ' ');
    std::string rightPart = right.substr(0, 12);
    line.replace(0, left.size() < 12 ? left.size() : 12, left.substr(0, 12));
    line.replace(kReceiptColumns - rightPart.size(), rightPart.size(), rightPart);
    receiptLines.push_back(line);
}

} // namespace vemo::sim
