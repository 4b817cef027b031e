#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CharacterTable;

// A cashier's name and counters as a register dumps them. The record grows
// with the name length and the number of currencies of the model.
struct CashierRecord {
    struct Amount {
        int Slot = 0; // slot of the cashier report row
        int64_t Value = 0;

        bool operator==(const Amount&) const = default;
    };

    std::string Name; // at most 20 characters
    std::vector<Amount> Amounts;

    // Bytes of one record for these model parameters.
    static std::size_t SizeFor(int cashierNameLen, int currencyCount);
};

CashierRecord DecodeCashierRecord(std::string_view record, int cashierNameLen, int currencyCount,
                                  const CharacterTable& table);
