#pragma once

#include <array>
#include <cstdint>
#include <optional>

// The rows sold by a register's last article sale: the article and the
// articles linked to it, at most 11. A counter of 0 or more is the entry
// being filled; once the chain is closed it holds minus its last entry.
struct ArticleSaleChain {
    static constexpr int Entries = 11;
    std::array<std::optional<uint32_t>, Entries> bookmarks{};
    int counter = 0;
};
