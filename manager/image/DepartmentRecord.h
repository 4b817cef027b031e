#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CharacterTable;

// One department as a register dumps it (32 bytes).
struct DepartmentRecord {
    static constexpr std::size_t Size = 32;

    std::string Descr;
    uint16_t VatCode = 0; // bits 0-2, 0-based
    bool SingleItem = false;
    uint32_t Price = 0;
    int32_t SoldAmount = 0;
    uint32_t SoldCount = 0;
    uint8_t EntryLimit = 0;
};

DepartmentRecord DecodeDepartmentRecord(std::string_view record, const CharacterTable& table);
