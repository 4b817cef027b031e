#pragma once

#include <cstdint>
#include <string>

// Held beside the image because every programming record carries them.
struct TransferCredentials {
    std::string Password; // the entered password followed by "=", or empty
    uint16_t ServiceCode = 0;

    bool operator==(const TransferCredentials&) const = default;
};
