#pragma once

#include "sim/RegisterMemory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vemo::simulation {

// One article of the simulated shop. Every article has a department of its
// own, priced on the registers as in the table: what a register has sold of
// an article is then what its department has taken, divided by the price.
struct ShopArticle {
    std::string name; // at most 8 characters: a reply fits one line of the link
    std::string code;
    int32_t price = 0;
    int department = 0;      // 1..16
    std::string link = "0";  // code of the linked article
    bool linkedOnly = false; // sold only behind the article that links to it
};

// What a seed makes of the shop: how many registers, what their memories
// hold besides the articles' departments.
struct ShopConfig {
    uint64_t seed = 1;
    int registers = 2;
    int activeCashiers = 5; // cashiers with figures on every register at the start
    // Registers that show the station the receipt lines of their sales (bit n
    // for register n). One that does not says nothing between an article's
    // keys and its ready.
    int receiptLines = 0x1FE;
};

class Shop {
  public:
    static const std::vector<ShopArticle>& Articles();
    static const ShopArticle* Find(const std::string& name);
    static const ShopArticle* ByDepartment(int department);
    // The articles an operator scans or keys (the linked ones come by themselves).
    static std::vector<std::string> SellableNames();

    static ShopConfig ConfigForSeed(uint64_t seed);
    static vemo::sim::RegisterMemory RegisterMemoryFor(const ShopConfig& config, int ecr);
    // The article table file: the second table starts with other figures.
    static std::string ArticleTableBytes(int table);
    // "Ports.txt" for the registers.
    static std::string PortsFile(int registers);
};

} // namespace vemo::simulation
