/*
 * Builds the simulated shop from fixed data and a seed: the article list, a shop config, each
 * register's starting memory, the article table file and the ports file. All randomness comes from
 * SimRandom streams seeded from the config's seed, so one seed always gives the same shop. The
 * order of the draws is part of that, and reordering them changes every shop a seed makes.
 */
#include "Shop.h"

#include "DbfBuilder.h"
#include "SimRandom.h"
#include "SimWire.h"

#include <cstdio>

namespace vemo::simulation {

const std::vector<ShopArticle>& Shop::Articles() {
    // Departments 1 to 12 each hold one article. BOTTLE and CRATE link by code to DEPOSIT and
    // CRATEDEP, which are linked-only and carry the link "0" themselves.
    static const std::vector<ShopArticle> articles = {
        {"BOTTLE", "80000", 100, 1, "80009"},
        {"MILK", "12345", 150, 2},
        {"BREAD", "12346", 220, 3},
        {"CRATE", "80010", 300, 4, "80019"},
        {"SOAP", "40030", 180, 5},
        {"EGGS", "12347", 280, 6},
        {"APPLES", "12348", 199, 7},
        {"COFFEE", "12349", 549, 8},
        {"DEPOSIT", "80009", 25, 9, "0", true},
        {"CRATEDEP", "80019", 50, 10, "0", true},
        {"WATER", "12350", 45, 11},
        {"WINE", "12351", 790, 12},
    };
    return articles;
}

const ShopArticle* Shop::Find(const std::string& name) {
    for (const ShopArticle& article : Articles())
        if (article.name == name) return &article;
    return nullptr;
}

const ShopArticle* Shop::ByDepartment(int department) {
    for (const ShopArticle& article : Articles())
        if (article.department == department) return &article;
    return nullptr;
}

std::vector<std::string> Shop::SellableNames() {
    std::vector<std::string> names;
    for (const ShopArticle& article : Articles())
        if (!article.linkedOnly) names.push_back(article.name);
    return names;
}

ShopConfig Shop::ConfigForSeed(uint64_t seed) {
    // The seed is XORed with a fixed constant here, while the per-register streams in
    // RegisterMemoryFor use seed * 31 + ecr.
    SimRandom random(seed ^ 0x5eed5eedULL);
    ShopConfig config;
    config.seed = seed;
    // Mostly a few registers, sometimes the full eight.
    static constexpr int registerCounts[] = {1, 2, 2, 3, 3, 3, 4, 4, 5, 6, 8};
    // Three appears three times among the eleven counts, so a seed gives three registers with a
    // chance of 3/11.
    config.registers = registerCounts[random.Below(std::size(registerCounts))];
    config.activeCashiers = static_cast<int>(random.Below(9));
    // Shifting Below(256) left by one sets only bits 1 to 8, one for each of registers 1..8, and
    // never bit 0. A draw of 5 gives 0b1010, which is registers 1 and 3.
    config.receiptLines = static_cast<int>(random.Below(256)) << 1;
    return config;
}

vemo::sim::RegisterMemory Shop::RegisterMemoryFor(const ShopConfig& config, int ecr) {
    // Each register gets its own stream, so registers differ from each other but stay the same for
    // a given seed and number.
    SimRandom random(config.seed * 31 + static_cast<uint64_t>(ecr));
    vemo::sim::RegisterMemory memory;
    memory.name = "TILL " + std::to_string(ecr);
    memory.model.departmentCount = 16;
    memory.model.pluCount = 24;
    memory.model.cashierNameLength = 10;
    memory.resizeToModel();
    memory.options.vatRates = {2200, 1000, 400, 0};
    memory.options.enabledCashiers = 8;
    // Departments with no article (13 to 16) are named "DEPT n" and priced 100.
    for (int d = 1; d <= 16; ++d) {
        vemo::sim::DepartmentItem& dept = memory.departments[static_cast<std::size_t>(d - 1)];
        const ShopArticle* article = ByDepartment(d);
        dept.description = article ? article->name : "DEPT " + std::to_string(d);
        dept.price = static_cast<uint32_t>(article ? article->price : 100);
    }
    for (std::size_t p = 0; p < memory.plus.size(); ++p) {
        vemo::sim::PluItem& plu = memory.plus[p];
        plu.description = "PLU " + std::to_string(p + 1);
        plu.price = static_cast<int32_t>(100 + p);
        // PLU departments cycle through 12, 13, 14 and 15: p = 0 gives 12, and p = 5 gives 13.
        // soldQuantity is 0, 1000, 2000 or 3000.
        plu.department = static_cast<int>(12 + p % 4);
        plu.soldQuantity = static_cast<int32_t>(random.Below(4) * 1000);
        plu.stock = 50000;
    }
    for (std::size_t c = 0; c < memory.cashiers.size(); ++c) {
        vemo::sim::CashierItem& cashier = memory.cashiers[c];
        cashier.name = "CASHIER " + std::to_string(c + 1);
        // Only the first activeCashiers cashiers get figures, with gross from 100 to 5099 and net
        // and cash equal to it. The rest keep their defaults.
        if (static_cast<int>(c) < config.activeCashiers) {
            cashier.gross = static_cast<int64_t>(100 + random.Below(5000));
            cashier.net = cashier.gross;
            cashier.cash = cashier.gross;
        }
    }
    memory.totals.cashAmount = static_cast<int64_t>(random.Below(20000));
    memory.totals.cashCount = static_cast<int16_t>(random.Below(40));
    memory.totals.dailyNetTotal = memory.totals.cashAmount;
    // The opening cash figures are all booked in hour slot 9, and the daily net total matches the
    // cash amount.
    memory.totals.hourReceipts[9] = memory.totals.cashCount;
    memory.totals.hourAmount[9] = memory.totals.cashAmount;
    return memory;
}

std::string Shop::ArticleTableBytes(int table) {
    std::vector<Article> rows;
    for (const ShopArticle& a : Articles()) {
        Article row;
        row.code = a.code;
        row.name = a.name;
        row.price = std::to_string(a.price);
        row.major = std::to_string(a.department);
        row.link = a.link;
        // Only table 2 gets starting figures: sold 2, stock 8 and an amount of twice the price, so
        // MILK at 150 gets "300". Any other table number leaves these fields as the Article
        // defaults.
        if (table == 2) {
            row.soldQty = "2.000";
            row.stockQty = "8.000";
            row.soldAmt = std::to_string(2 * a.price);
        }
        rows.push_back(row);
    }
    return BuildArticleDbf(rows);
}

std::string Shop::PortsFile(int registers) {
    // One "9600 <port>\r\n" line per register, numbered from 1. Zero registers give an empty file.
    std::string text;
    for (int ecr = 1; ecr <= registers; ++ecr)
        text += "9600 " + SimWire::PortName(ecr) + "\r\n";
    return text;
}

} // namespace vemo::simulation
