/*
 * Builds the demo register memory: a 500-PLU model filled with ten articles and one open-price PLU
 * after them, eight named departments, twenty cashiers, receipt lines and two tenders. The running
 * totals are already non-zero, so every report shows figures before the first sale. The register
 * number only changes the name, so all registers start alike.
 */
#include "sim/SampleShop.h"

#include <string>

namespace vemo::sim {
namespace {

// soldThousandths is in thousandths of a unit, as PluItem keeps it: 12000 means twelve sold.
// department counts from zero.
struct Article {
    const char* name;
    int32_t price;
    int department;
    const char* barCode;
    int32_t soldThousandths;
};

constexpr Article kArticles[] = {
    {"MILK 1L", 150, 1, "8001234567895", 12000},
    {"BREAD", 220, 0, "8001234500014", 30000},
    {"BUTTER", 310, 1, "8001234500021", 4000},
    {"EGGS x6", 280, 1, "8001234500038", 6000},
    {"APPLES KG", 199, 2, "", 3500},
    {"COFFEE", 549, 3, "8001234500045", 2000},
    {"SUGAR 1KG", 129, 3, "8001234500052", 0},
    {"WATER 1.5L", 45, 4, "8001234500069", 24000},
    {"WINE RED", 790, 4, "8001234500076", 1000},
    {"NEWSPAPER", 150, 5, "", 9000},
};

constexpr const char* kDepartments[] = {"BAKERY", "DAIRY", "FRUIT",   "GROCERY",
                                        "DRINKS", "NEWS",  "VARIOUS", "DELI"};
constexpr const char* kCashiers[] = {"ANNA", "MARCO", "LUCIA", "PAOLO"};

} // namespace

RegisterMemory SampleShop::registerMemory(int registerNumber) {
    RegisterMemory memory;
    memory.name = "SHOP ECR " + std::to_string(registerNumber);
    memory.model.pluCount = 500;
    // Sizing follows the PLU count set above and must come before the PLU slots are filled.
    memory.resizeToModel();
    memory.options.vatRates = {2200, 1000, 400, 0};
    size_t index = 0;
    for (const Article& article : kArticles) {
        PluItem& plu = memory.plus[index++];
        plu.description = article.name;
        plu.price = article.price;
        plu.department = article.department;
        plu.barCode = article.barCode;
        plu.soldQuantity = article.soldThousandths;
        plu.stock = 100000;
    }
    // One open-price PLU: the price is keyed at the sale.
    PluItem& openPlu = memory.plus[index];
    openPlu.description = "GIFT";
    openPlu.openPrice = true;
    openPlu.department = 6;
    openPlu.soldAmount = 2500;
    for (size_t d = 0; d < 8; ++d) {
        DepartmentItem& dept = memory.departments[d];
        dept.description = kDepartments[d];
        // DAIRY gets VAT code 1 and FRUIT code 2; all other departments get code 0.
        dept.vatCode = d == 2 ? 2 : d == 1 ? 1 : 0;
        dept.price = 100;
        // Department d starts with 1000 × (d + 1) and 5 × (d + 1) items: BAKERY has 1000 and 5,
        // DELI 8000 and 40.
        dept.soldAmount = static_cast<int32_t>(1000 * (d + 1));
        dept.itemsSold = static_cast<uint32_t>(5 * (d + 1));
    }
    for (size_t c = 0; c < 20; ++c)
        memory.cashiers[c].name = c < 4 ? kCashiers[c] : "CASHIER " + std::to_string(c + 1);
    memory.cashiers[0].gross = 15230;
    memory.cashiers[0].cash = 12230;
    memory.cashiers[0].tender[0] = 3000;
    memory.cashiers[1].gross = 8120;
    memory.cashiers[1].cash = 8120;
    memory.headerLines = {"  CORNER GROCERY", "  MAIN STREET 1", "  TEL 0123 456", "",
                          "  THANK YOU"};
    memory.trailerLine = "  SEE YOU SOON";
    memory.messages[0] = "WELCOME";
    memory.tenders[0] = TenderItem{"CASH", 2, 0, false, 0};
    memory.tenders[1] = TenderItem{"CHECK", 2, 0, false, 0};
    SalesCounters& totals = memory.totals;
    totals.cashAmount = 20350;
    totals.cashCount = 31;
    totals.tenderAmount[0] = 3000;
    totals.tenderCount[0] = 1;
    totals.voidAmount = 150;
    totals.voidCount = 1;
    totals.dailyNetTotal = 23350;
    // Hours 8 to 19 get h % 5 + 1 receipts worth h × 150 each hour: hour 8 has 4 receipts and
    // 1200.
    for (size_t h = 8; h < 20; ++h) {
        totals.hourReceipts[h] = static_cast<int32_t>(h % 5 + 1);
        totals.hourAmount[h] = static_cast<int64_t>(h * 150);
    }
    return memory;
}

} // namespace vemo::sim
