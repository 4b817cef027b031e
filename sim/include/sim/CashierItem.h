#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vemo::sim {

// One cashier and the totals the register keeps for them, in minor units.
struct CashierItem {
    std::string name;
    int64_t gross = 0;
    int64_t net = 0;
    int64_t loan = 0;
    int64_t pickup = 0;
    int64_t cash = 0;
    std::array<int64_t, 8> tender{};
};

} // namespace vemo::sim
