#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CharacterTable;

// One PLU as a register dumps it (32 bytes).
struct PluRecord {
    static constexpr std::size_t Size = 32;

    std::string RawDescr; // the 11 register bytes, to tell an empty PLU
    std::string Descr;    // the same, translated to station characters
    uint8_t Flags = 0;
    uint8_t MajorDept = 0; // bits 0-3, 0-based
    bool SingleItem = false;
    bool OpenPrice = false;
    int32_t PriceOrSoldAmount = 0; // the sold amount for an open-price PLU
    int32_t QuantityThousandths = 0;
    int32_t Stock = 0;
    std::string BarCode; // as the image holds it (short codes padded)

    int32_t Price() const { return OpenPrice ? 0 : PriceOrSoldAmount; }
    double SoldQty() const { return QuantityThousandths / 1000.0; }
    // Price × quantity can pass 2^31 on a busy day; the double keeps it whole.
    double SoldAmount() const;
    // Nothing but zeros, apart from the stock, which the caller sums over
    // every register read before judging whether the PLU is in use.
    bool EmptyApartFromStock() const;
};

PluRecord DecodePluRecord(std::string_view record, const CharacterTable& table);

// A PLU block holds exactly 6 records (2 in the last block of a 500-PLU
// request). Any other size is a garbled block and yields nothing.
std::vector<PluRecord> DecodePluBlock(std::string_view data, const CharacterTable& table);
