#pragma once

#include <cstdint>
#include <string>

struct Plu {
    std::string Descr;     // up to 11 characters
    int32_t Price = 0;     // minor units; 0 for an open-price PLU
    uint8_t MajorDept = 0; // 0-based, shown and sent 1-based
    uint8_t SingleItem = 0;
    uint8_t OpenPrice = 0;
    std::string BarCode; // up to 13 digits; 1 to 4 digits held padded to 5
    int32_t Stock = 0;
    double SoldQty = 0;
    double SoldAmount = 0;

    bool operator==(const Plu&) const = default;
};
