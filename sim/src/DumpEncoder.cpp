/*
 * Encodes register memory as the byte blocks the station asks for by request code. dumpFor sends
 * the seven PLU codes to pluRange and each other known code to one encoder, giving nullopt for the
 * rest. Each encoder sizes a DumpWriter and writes fields at fixed offsets with its low-byte-first
 * writers, which drop bytes past the buffer's end; anything not written is left as the writer
 * holds it.
 */
#include "sim/DumpEncoder.h"

#include "sim/DumpWriter.h"

namespace vemo::sim {
namespace {

// Record sizes in bytes: a PLU is text 0-10, flags 11, price 12, quantity 16, stock 20 and a
// packed bar code from 24; a tender is name, flags and rate up to 17.
constexpr size_t kPluRecord = 32;
constexpr size_t kDepartmentRecord = 32;
constexpr size_t kTenderRecord = 18;

// An unused record must dump as zeros, so that the station can tell where
// the programmed part of a table ends; a used text is padded with blanks.
void putStoredText(DumpWriter& out, size_t offset, const std::string& text, size_t width) {
    if (!text.empty()) out.putText(offset, text, width);
}

// A model with no currencies still gets two tender columns in cashier and totals records.
int currenciesForRecords(const RegisterMemory& memory) {
    return memory.model.currencyCount == 0 ? 2 : memory.model.currencyCount;
}

} // namespace

// 927 to 930 start PLUs 1, 501, 1001, 1501 and 946 to 948 start 2001, 2501, 3001; 0 marks any
// other code, which the if in dumpFor reads as false.
int DumpEncoder::firstPluOfRequest(int requestCode) {
    switch (requestCode) {
    case 927:
        return 1;
    case 928:
        return 501;
    case 929:
        return 1001;
    case 930:
        return 1501;
    case 946:
        return 2001;
    case 947:
        return 2501;
    case 948:
        return 3001;
    default:
        return 0;
    }
}

std::optional<std::vector<uint8_t>> DumpEncoder::dumpFor(int requestCode,
                                                         const RegisterMemory& memory) {
    if (int first = firstPluOfRequest(requestCode)) return pluRange(memory, first);
    switch (requestCode) {
    case 920:
        return departments(memory);
    case 921:
        return cashiers(memory);
    case 922:
        return headerAndTrailer(memory);
    case 923:
        return messages(memory);
    case 924:
        return optionBlock(memory);
    case 925:
        return totalsBlock(memory);
    case 926:
        return typeBlock(memory);
    case 931:
        return salesMemoryCheck(memory);
    case 945:
        return tenders(memory);
    default:
        return std::nullopt;
    }
}

// Always a whole range of 500 records: the station cuts the dump into blocks
// of six records and expects two in the last one. PLUs the model does not
// have dump as empty records.
std::vector<uint8_t> DumpEncoder::pluRange(const RegisterMemory& memory, int firstPlu) {
    // Sized for kPlusPerRequest records of 32 bytes whatever the model holds; the loop stops at
    // the first index past plus or pluCount. For firstPlu 501, i = 0 reads plus[500] into offset
    // 0.
    DumpWriter out(kPlusPerRequest * kPluRecord);
    for (int i = 0; i < kPlusPerRequest; ++i) {
        size_t index = static_cast<size_t>(firstPlu - 1 + i);
        if (index >= memory.plus.size() || index >= memory.model.pluCount) break;
        const PluItem& plu = memory.plus[index];
        size_t at = static_cast<size_t>(i) * kPluRecord;
        putStoredText(out, at, plu.description, 11);
        // Department in the low four bits, 0x10 single item, 0x20 open price: department 3 at an
        // open price gives 0x23.
        out.putByte(at + 11,
                    static_cast<uint8_t>((plu.department & 0x0F) | (plu.singleItem ? 0x10 : 0) |
                                         (plu.openPrice ? 0x20 : 0)));
        // An open-price PLU dumps its sold amount in the price field.
        out.putInt32(at + 12, plu.openPrice ? plu.soldAmount : plu.price);
        out.putInt32(at + 16, plu.soldQuantity);
        out.putInt32(at + 20, plu.stock);
        if (!plu.barCode.empty()) out.putBarCode(at + 24, plu.barCode);
    }
    return out.bytes;
}

std::vector<uint8_t> DumpEncoder::departments(const RegisterMemory& memory) {
    // At most 16 records; departments must hold that many entries.
    size_t count = memory.model.departmentCount > 16 ? 16 : memory.model.departmentCount;
    DumpWriter out(count * kDepartmentRecord);
    for (size_t d = 0; d < count; ++d) {
        const DepartmentItem& dept = memory.departments[d];
        size_t at = d * kDepartmentRecord;
        putStoredText(out, at, dept.description, 11);
        // VAT code in bits 0-2, 0x10 single item.
        out.putByte(at + 11,
                    static_cast<uint8_t>((dept.vatCode & 0x07) | (dept.singleItem ? 0x10 : 0)));
        out.putInt32(at + 12, static_cast<int32_t>(dept.price));
        out.putInt32(at + 16, dept.soldAmount);
        out.putInt32(at + 20, static_cast<int32_t>(dept.itemsSold));
        out.putByte(at + 31, dept.entryLimit);
    }
    return out.bytes;
}

// Twenty records whatever the number of enabled cashiers: the station reads
// twenty. With currencies the record carries the net total and one amount
// per currency; without, the check and other-tender amounts.
std::vector<uint8_t> DumpEncoder::cashiers(const RegisterMemory& memory) {
    // Name width 10 with three currencies gives eight values (gross, net, loan, pickup, cash,
    // three tenders) and a 58-byte record; without currencies there are six values: gross, loan,
    // pickup, cash and two tender columns.
    const size_t nameLength = memory.model.cashierNameLength;
    const bool withCurrencies = memory.model.currencyCount > 0;
    const int tenderColumns = currenciesForRecords(memory) > 8 ? 8 : currenciesForRecords(memory);
    const size_t values = withCurrencies ? static_cast<size_t>(memory.model.currencyCount) + 5 : 6;
    const size_t record = nameLength + 6 * values;
    DumpWriter out(20 * record);
    for (size_t c = 0; c < 20; ++c) {
        // memory.cashiers must hold at least twenty entries.
        const CashierItem& cashier = memory.cashiers[c];
        size_t at = c * record;
        out.putText(at, cashier.name, nameLength);
        at += nameLength;
        out.putInt48(at, cashier.gross);
        at += 6;
        if (withCurrencies) {
            out.putInt48(at, cashier.net);
            at += 6;
        }
        for (int64_t value : {cashier.loan, cashier.pickup, cashier.cash}) {
            out.putInt48(at, value);
            at += 6;
        }
        for (int t = 0; t < tenderColumns; ++t) {
            out.putInt48(at, cashier.tender[static_cast<size_t>(t)]);
            at += 6;
        }
    }
    return out.bytes;
}

// At most eight headers, with the trailer right after the last: width 24 and four headers give 120
// bytes, trailer at 96.
std::vector<uint8_t> DumpEncoder::headerAndTrailer(const RegisterMemory& memory) {
    const size_t width = memory.model.lineLength;
    const size_t headers = memory.model.headerLineCount > 8 ? 8 : memory.model.headerLineCount;
    DumpWriter out((headers + 1) * width);
    for (size_t i = 0; i < headers; ++i)
        out.putText(i * width, memory.headerLines[i], width);
    out.putText(headers * width, memory.trailerLine, width);
    return out.bytes;
}

std::vector<uint8_t> DumpEncoder::messages(const RegisterMemory& memory) {
    const size_t width = memory.model.lineLength;
    // Each slot is one byte wider than its text; that byte is not written.
    DumpWriter out(10 * (width + 1));
    for (size_t i = 0; i < 10; ++i)
        out.putText(i * (width + 1), memory.messages[i], width);
    return out.bytes;
}

std::vector<uint8_t> DumpEncoder::optionBlock(const RegisterMemory& memory) {
    const RegisterOptions& options = memory.options;
    DumpWriter out(kOptionBlockSize);
    // idleTimeOff sets 0x04 and closingLine 0x08: both on give 0x0C.
    out.putByte(33, static_cast<uint8_t>((options.idleTimeOff ? 0x04 : 0) |
                                         (options.closingLine ? 0x08 : 0)));
    // Two bytes per rate from 104, for as many rates as both vatCount and the vector allow.
    for (size_t v = 0; v < memory.model.vatCount && v < options.vatRates.size(); ++v)
        out.putUint16(104 + 2 * v, static_cast<uint16_t>(options.vatRates[v]));
    out.putInt48(248, memory.totals.dailyNetTotal);
    out.putByte(294, options.setupByte);
    out.putByte(300, options.amountDecimals);
    out.putByte(641, options.fiscal ? 0x80 : 0);
    out.putByte(643, options.enabledCashiers);
    out.putUint16(674, options.printerOptions);
    return out.bytes;
}

std::vector<uint8_t> DumpEncoder::totalsBlock(const RegisterMemory& memory) {
    const SalesCounters& t = memory.totals;
    // Tender columns as in cashiers: two with no currencies, at most eight.
    const size_t m =
        static_cast<size_t>(currenciesForRecords(memory) > 8 ? 8 : currenciesForRecords(memory));
    DumpWriter out(kTotalsBlockSize);
    // Amounts take six bytes each from 82 and the four counts two bytes each from 106, then loan,
    // pickup and cash follow from 114.
    out.putInt48(82, t.discountAmount);
    out.putInt48(88, t.markupAmount);
    out.putInt48(94, t.voidAmount);
    out.putInt48(100, t.refundAmount);
    out.putUint16(106, static_cast<uint16_t>(t.discountCount));
    out.putUint16(108, static_cast<uint16_t>(t.markupCount));
    out.putUint16(110, static_cast<uint16_t>(t.voidCount));
    out.putUint16(112, static_cast<uint16_t>(t.refundCount));
    out.putInt48(114, t.loanAmount);
    out.putInt48(120, t.pickupAmount);
    out.putInt48(126, t.cashAmount);
    for (size_t j = 1; j <= m; ++j)
        out.putInt48(126 + 6 * j, t.tenderAmount[j - 1]);
    // Counts begin right after the last tender amount: with m = 2 the amounts sit at 132 and 138,
    // the cash count at 144 and the tender counts at 146 and 148.
    const size_t counts = 126 + 6 * (m + 1);
    out.putUint16(counts, static_cast<uint16_t>(t.cashCount));
    for (size_t j = 1; j <= m; ++j)
        out.putUint16(counts + 2 * j, static_cast<uint16_t>(t.tenderCount[j - 1]));
    // 24 ten-byte hour entries from 782: receipts in four bytes, amount in six.
    for (size_t h = 0; h < 24; ++h) {
        out.putInt32(782 + 10 * h, t.hourReceipts[h]);
        out.putInt48(786 + 10 * h, t.hourAmount[h]);
    }
    return out.bytes;
}

std::vector<uint8_t> DumpEncoder::typeBlock(const RegisterMemory& memory) {
    const ModelParameters& model = memory.model;
    DumpWriter out(kTypeBlockSize);
    out.putByte(2, model.vatCount);
    out.putByte(15, model.vatFlags);
    out.putByte(22, static_cast<uint8_t>((model.barCodeEnabled ? 0x02 : 0) |
                                         (model.tenderTableInUse ? 0x40 : 0)));
    out.putByte(23, model.entryLimitEnabled ? 0x08 : 0);
    out.putUint16(24, model.optionMask);
    out.putByte(27, model.departmentCount);
    out.putUint16(28, model.pluCount);
    out.putByte(30, model.lineLength);
    out.putByte(31, model.headerLineCount);
    out.putByte(32, model.cashierNameLength);
    // Stored as currency count plus one: no currencies gives 1.
    out.putByte(33, static_cast<uint8_t>(model.currencyCount + 1));
    return out.bytes;
}

// Byte 0 flags PLU sales, byte 1 department sales, byte 2 the totals: all
// zero only right after the day's reports have been zeroed.
std::vector<uint8_t> DumpEncoder::salesMemoryCheck(const RegisterMemory& memory) {
    // Any nonzero sold field in any PLU or department sets its flag; the totals flag looks only at
    // cash amount, net total, void amount and cash count.
    DumpWriter out(kCheckBlockSize);
    bool pluSales = false;
    for (const PluItem& plu : memory.plus)
        if (plu.soldQuantity != 0 || plu.soldAmount != 0) pluSales = true;
    bool departmentSales = false;
    for (const DepartmentItem& dept : memory.departments)
        if (dept.soldAmount != 0 || dept.itemsSold != 0) departmentSales = true;
    const SalesCounters& t = memory.totals;
    bool totals =
        t.cashAmount != 0 || t.dailyNetTotal != 0 || t.voidAmount != 0 || t.cashCount != 0;
    out.putByte(0, pluSales ? 1 : 0);
    out.putByte(1, departmentSales ? 1 : 0);
    out.putByte(2, totals ? 1 : 0);
    return out.bytes;
}

// The currencies the model has; a register without any still dumps its
// first tender record, since a dump cannot be empty on the line.
std::vector<uint8_t> DumpEncoder::tenders(const RegisterMemory& memory) {
    // At most eight records; tenders must hold that many.
    size_t count = memory.model.currencyCount == 0 ? 1 : memory.model.currencyCount;
    if (count > 8) count = 8;
    DumpWriter out(count * kTenderRecord);
    for (size_t i = 0; i < count; ++i) {
        const TenderItem& tender = memory.tenders[i];
        size_t at = i * kTenderRecord;
        putStoredText(out, at, tender.name, 11);
        // Decimals in bits 0-1, rate decimals in bits 2-4, 0x20 foreign: 2 decimals, rate decimals
        // 4 and foreign give 0x32.
        out.putByte(at + 11, static_cast<uint8_t>((tender.decimals & 0x03) |
                                                  (tender.rateDecimals & 0x07) << 2 |
                                                  (tender.foreign ? 0x20 : 0)));
        out.putInt32(at + 12, static_cast<int32_t>(tender.exchangeRate));
    }
    return out.bytes;
}

} // namespace vemo::sim
