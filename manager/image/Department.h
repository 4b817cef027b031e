#pragma once

#include <cstdint>
#include <string>

struct Department {
    std::string Descr;    // up to 11 characters
    uint32_t Price = 0;   // preset price, minor units
    uint16_t VatCode = 0; // 0-based, sent 1-based
    uint16_t SingleItem = 0;
    uint8_t EntryLimit = 0; // two digits
    double SoldAmount = 0;
    uint32_t SoldCount = 0;

    bool operator==(const Department&) const = default;
};
