#pragma once

#include <cstdint>
#include <string>

// What a verification read found in the register for one PLU, so that
// programming can send only what differs.
struct PluReadBack {
    bool DescrSame = false;
    bool ZeroOrOpen = false;
    uint8_t OpenPrice = 0;
    int32_t Price = 0;
    uint8_t MajorDept = 0;
    uint8_t SingleItem = 0;
    std::string BarCode;

    bool operator==(const PluReadBack&) const = default;
};
