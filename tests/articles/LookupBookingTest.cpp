#include "ArticleFixture.h"
#include "articles/ArticleLookup.h"
#include "articles/ArticleSales.h"

namespace {

std::vector<Article> Shop() {
    std::vector<Article> rows = {
        {.code = "12345", .name = "MILK", .price = "150", .major = "2"},            // 0
        {.code = "2123456000000", .name = "HAM", .price = "1000", .major = "3"},    // 1
        {.code = "2999999000000", .name = "PRICELESS", .price = "0", .major = "3"}, // 2
        {.code = "500", .name = "NO LINK", .major = "0"},                           // 3
        {.code = "501", .name = "LINKED", .major = "0", .link = "12345"},           // 4
        {.code = "502", .name = "SELF", .price = "-5", .link = "502"},              // 5
        {.code = "600", .name = "CYCLE A", .major = "0", .link = "601"},            // 6
        {.code = "601", .name = "CYCLE B", .major = "0", .link = "600"},            // 7
        {.code = "700", .name = "HALF", .price = "333"},                            // 8
        {.code = "701", .name = "THOUSAND", .price = "1000"},                       // 9
        {.code = "800", .name = "BOTTLE", .price = "100", .link = "801"},           // 10
        {.code = "801", .name = "DEPOSIT", .price = "25", .major = "9"},            // 11
        {.code = "900", .name = "BROKEN LINK", .major = "0", .link = "999"},        // 12
        {.code = "12345678901234", .name = "LONG", .price = "10"},                  // 13
    };
    // Codes 30 to 41: each links to the next; only 41 can be sold.
    for (int code = 30; code <= 41; ++code)
        rows.push_back({.code = std::to_string(code),
                        .name = "STEP",
                        .major = code == 41 ? "1" : "0",
                        .link = code == 41 ? "0" : std::to_string(code + 1)});
    return rows;
}

struct LookupCase {
    const char* what;
    const char* keys;
    const char* qtyText;
    std::optional<uint32_t> found;
    const char* keyDigitsAfter;
    const char* embeddedValue;
    const char* inserted; // code of the row the look-up added, if any
};

const LookupCase LookupCases[] = {
    {"a code in the table", "12345", "", 0, "12345", "", nullptr},
    {"non-digits removed", "ab12-34x5", "", 0, "12345", "", nullptr},
    {"20 digits cut to 14", "12345678901234567890", "", 13, "12345678901234", "", nullptr},
    {"in-store code", "2123456012345", "", 1, "2123456000000", "01234", nullptr},
    {"in-store code, keyed quantity 1", "2123456012345", "1*", 1, "2123456000000", "01234",
     nullptr},
    {"in-store code, keyed quantity 3", "2123456012345", "3*", std::nullopt, "2123456012345", "",
     nullptr},
    {"in-store code of an article priced 0", "2999999012345", "", std::nullopt, "2999999000000",
     "01234", nullptr},
    {"major 0, link 0", "500", "", std::nullopt, "500", "", nullptr},
    {"major 0, sellable link", "501", "", 0, "501", "", nullptr},
    {"self-link with negative price", "502", "", std::nullopt, "502", "", nullptr},
    {"cycle of unsellable links", "600", "", std::nullopt, "600", "", nullptr},
    {"10 links followed", "31", "", 25, "31", "", nullptr},
    {"11 links are too many", "30", "", std::nullopt, "30", "", nullptr},
    {"link to a code not in the table", "900", "", std::nullopt, "900", "", "999"},
    {"unknown code", "4711", "", std::nullopt, "4711", "", "4711"},
    {"no digit 1 to 9", "000I", "", std::nullopt, "000", "", nullptr},
    {"no digits at all", "abc", "", std::nullopt, "", "", nullptr},
};

class Lookup : public ArticleFixture, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(Lookup, FindsTheSellableArticle) {
    const LookupCase& c = GetParam();
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    const uint32_t rows = table->RecordCount();
    SaleContext sale;
    sale.keyDigits = c.keys;
    sale.qtyText = c.qtyText;
    sale.embeddedValue = "stale";
    ArticleLookupResult result;
    const bool found = LookupArticle(table.get(), sale, result);
    EXPECT_EQ(found, c.found.has_value());
    if (c.found) {
        EXPECT_EQ(result.record, *c.found);
        EXPECT_EQ(result.code, table->Text(*c.found, BarCodeField));
    }
    EXPECT_EQ(sale.keyDigits, c.keyDigitsAfter);
    EXPECT_EQ(sale.embeddedValue, c.embeddedValue);
    if (c.inserted) {
        ASSERT_EQ(table->RecordCount(), rows + 1);
        EXPECT_EQ(table->Text(rows, BarCodeField), c.inserted);
        EXPECT_EQ(table->File().Field(rows, NameField), std::string(20, ' '));
        EXPECT_EQ(table->Number(rows, MajorField), 0);
        // Now in the table, it still cannot be sold, and is not added twice.
        sale.keyDigits = c.inserted;
        EXPECT_FALSE(LookupArticle(table.get(), sale, result));
    }
    EXPECT_EQ(table->RecordCount(), rows + (c.inserted ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Codes, Lookup, ::testing::ValuesIn(LookupCases));

TEST_F(ArticleFixture, LookupResultCarriesTheRowCutTo15) {
    WriteTable({{.code = "42",
                 .name = "A NAME OF 20 LETTER",
                 .price = "-0",
                 .major = "16",
                 .majorPlu = "T",
                 .internal = "Y",
                 .link = "12345678901234"}});
    auto table = Open();
    ASSERT_TRUE(table);
    SaleContext sale;
    sale.keyDigits = "42";
    ArticleLookupResult result;
    ASSERT_TRUE(LookupArticle(table.get(), sale, result));
    EXPECT_EQ(result.code, "42");
    EXPECT_EQ(result.name, "A NAME OF 20 LE");
    EXPECT_EQ(result.price, 0);
    EXPECT_EQ(result.major, 16);
    EXPECT_TRUE(result.majorPlu);
    EXPECT_TRUE(result.internal);
    EXPECT_EQ(result.link, "12345678901234");
}

TEST(LookupWithoutTable, FindsNothing) {
    SaleContext sale;
    sale.keyDigits = "12345";
    ArticleLookupResult result;
    EXPECT_FALSE(LookupArticle(nullptr, sale, result));
}

// One scan of `code` as the sale dialogue runs it: look-up, the row into the
// chain, the booking at the register's next message, and the linked
// articles after it.
void Sell(ArticleTable& table, SaleContext& sale, const std::string& code, double qty) {
    sale.keyDigits = code;
    for (int step = 0; step < 12; ++step) {
        ArticleLookupResult result;
        if (!LookupArticle(&table, sale, result)) return;
        sale.linkCode = result.link;
        StoreInSaleChain(sale, result.record);
        const SaleOutcome outcome = RecordArticleSale(&table, sale, 1, qty);
        ASSERT_FALSE(outcome.Error) << outcome.Error->Describe();
        if (!sale.chainNext) return;
        sale.keyDigits = sale.linkCode;
    }
}

struct BookingCase {
    const char* what;
    const char* code;
    double qty;
    bool thenVoid;
    std::vector<std::pair<uint32_t, RowFigures>> rows;
};

const BookingCase BookingCases[] = {
    {"1.5 at 1000", "701", 1.5, false, {{9, {"1.500", "-1.500", "1500"}}}},
    {"1.5 at 333 rounds half to even", "700", 1.5, false, {{8, {"1.500", "-1.500", "500"}}}},
    {"2.5 at 333", "700", 2.5, false, {{8, {"2.500", "-2.500", "832"}}}},
    {"a return", "12345", -1, false, {{0, {"-1.000", "1.000", "-150"}}}},
    {"a chain sold",
     "800",
     2,
     false,
     {{10, {"2.000", "-2.000", "200"}}, {11, {"2.000", "-2.000", "50"}}}},
    {"a chain sold and voided",
     "800",
     2,
     true,
     {{10, {"0.000", "0.000", "0"}}, {11, {"0.000", "0.000", "0"}}}},
    {"an article sold through its link, voided",
     "501",
     1,
     true,
     {{0, {"0.000", "0.000", "0"}}, {4, {"0.000", "0.000", "0"}}}},
};

class Booking : public ArticleFixture, public ::testing::WithParamInterface<BookingCase> {};

TEST_P(Booking, ChangesSoldStockAndAmount) {
    const BookingCase& c = GetParam();
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    SaleContext sale;
    Sell(*table, sale, c.code, c.qty);
    EXPECT_FALSE(sale.chainNext);
    EXPECT_LE(sale.chain.counter, 0) << "the chain is closed";
    if (c.thenVoid) {
        const SaleOutcome voided = ReverseArticleSale(table.get(), sale, 1, c.qty);
        EXPECT_FALSE(voided.Error);
        EXPECT_EQ(sale.chain.counter, 0);
    }
    for (const auto& [record, figures] : c.rows)
        EXPECT_EQ(table->Figures(record), figures) << "record " << record + 1;
}

INSTANTIATE_TEST_SUITE_P(Sales, Booking, ::testing::ValuesIn(BookingCases));

TEST_F(ArticleFixture, AChainEntryNoLookupFilledBooksNothing) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    SaleContext sale;
    Sell(*table, sale, "12345", 1); // entry 0 holds MILK, the chain is closed
    // The bottle's deposit link leads to an article that cannot be sold.
    RowEdit edit(10);
    // A named value: a temporary variant moved into the edit makes GCC 12 at
    // -O3 warn of an uninitialised alternative inside <variant>, falsely.
    const DbfValue unsellable = std::string("500");
    edit.Set(LinkField, unsellable);
    ASSERT_EQ(table->Post(edit), std::nullopt);
    Sell(*table, sale, "800", 1);
    EXPECT_TRUE(sale.chainNext) << "the link's look-up failed";
    // Should the register's next message book anyway, there is nothing to book.
    const uint32_t booked = static_cast<uint32_t>(table->Revision());
    const SaleOutcome outcome = RecordArticleSale(table.get(), sale, 1, 1);
    EXPECT_TRUE(outcome.Bookings.empty());
    EXPECT_EQ(table->Revision(), booked);
    EXPECT_EQ(table->Figures(0), (RowFigures{"1.000", "-1.000", "150"}));
    EXPECT_EQ(table->Figures(3), (RowFigures{"0.000", "0.000", "0"}));
}

TEST_F(ArticleFixture, AnAmountBeyondAnyFieldIsRefusedUnwritten) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    const std::string before = FileBytes();
    for (const double qty : {9.18e18, -1e19, 1e300}) {
        EXPECT_TRUE(std::holds_alternative<FileError>(table->BookSale(0, qty, 1))) << qty;
        EXPECT_TRUE(std::holds_alternative<FileError>(table->ReverseSale(0, qty, 1))) << qty;
    }
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(JournalText().find("sale "), std::string::npos) << JournalText();
}

TEST_F(ArticleFixture, AChainStopsAfterTenLinkedArticles) {
    std::vector<Article> rows;
    for (int code = 50; code <= 62; ++code)
        rows.push_back({.code = std::to_string(code), .link = std::to_string(code + 1)});
    WriteTable(rows);
    auto table = Open();
    ASSERT_TRUE(table);
    SaleContext sale;
    Sell(*table, sale, "50", 1);
    EXPECT_FALSE(sale.chainNext);
    EXPECT_EQ(sale.chain.counter, -10);
    EXPECT_EQ(table->Figures(10).SoldQty, "1.000");
    EXPECT_EQ(table->Figures(11).SoldQty, "0.000") << "11 articles at most per scan";
    ReverseArticleSale(table.get(), sale, 1, 1);
    for (uint32_t record = 0; record <= 11; ++record)
        EXPECT_EQ(table->Figures(record).SoldQty, "0.000") << record;
}

TEST(KeyedNumber, ReadsUpToTheFirstCharacterThatIsNoPartOfANumber) {
    const std::pair<const char*, double> cases[] = {{"3", 3}, {"1.5", 1.5}, {"-2", -2},    {"", 0},
                                                    {"x", 0}, {"2x5", 2},   {"1.2.3", 1.2}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(KeyedNumber(text), value) << text;
}

} // namespace
