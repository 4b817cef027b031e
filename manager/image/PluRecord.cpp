/*
 * Decodes a register's PLU dump: a block is cut into 32-byte records, each split at fixed offsets
 * into description, flag byte, price or sold amount, quantity, stock and bar code.
 */
#include "image/PluRecord.h"

#include "image/CharacterTable.h"
#include "image/DumpNumbers.h"

namespace {
constexpr std::size_t DescrSize = 11;
}

double PluRecord::SoldAmount() const {
    if (OpenPrice) return PriceOrSoldAmount;
    // Price 250 with 1500 thousandths gives 375.0; for an open-price PLU the stored value is
    // already the amount.
    return static_cast<double>(PriceOrSoldAmount) * QuantityThousandths / 1000.0;
}

bool PluRecord::EmptyApartFromStock() const {
    return RawDescr.find_first_not_of('\0') == std::string::npos && Flags == 0 &&
           PriceOrSoldAmount == 0 && QuantityThousandths == 0;
}

PluRecord DecodePluRecord(std::string_view record, const CharacterTable& table) {
    PluRecord plu;
    plu.RawDescr = std::string(record.substr(0, DescrSize));
    // Padding a short record with zero bytes keeps its missing description counted as empty.
    plu.RawDescr.resize(DescrSize, '\0');
    plu.Descr = table.DecodeText(plu.RawDescr);
    plu.Flags = DumpByte(record, 11);
    plu.MajorDept = plu.Flags & 0x0F;
    plu.SingleItem = (plu.Flags & 0x10) != 0;
    plu.OpenPrice = (plu.Flags & 0x20) != 0;
    plu.PriceOrSoldAmount = DumpInt32(record, 12);
    plu.QuantityThousandths = DumpInt32(record, 16);
    plu.Stock = DumpInt32(record, 20);
    plu.BarCode = HeldBarCode(DumpBarCodeDigits(record, 24));
    return plu;
}

std::vector<PluRecord> DecodePluBlock(std::string_view data, const CharacterTable& table) {
    std::vector<PluRecord> records;
    // Checked before cutting, so a garbled block gives no partial records.
    if (data.size() != 2 * PluRecord::Size && data.size() != 6 * PluRecord::Size) return records;
    for (std::size_t at = 0; at < data.size(); at += PluRecord::Size)
        records.push_back(DecodePluRecord(data.substr(at, PluRecord::Size), table));
    return records;
}
