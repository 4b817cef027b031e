/*
 * Tests how typed or scanned digits become a sellable article row, and how sales and voids change
 * a row's sold quantity, stock and amount. Shop supplies rows that each exercise a look-up rule,
 * such as in-store codes, unsellable rows with links, link cycles and long link chains. Sell runs
 * LookupArticle, StoreInSaleChain and RecordArticleSale in the order of the sale dialogue,
 * following links through sale.linkCode. The booking and rounding cases then read the figures back
 * with Figures, and ReverseArticleSale undoes a chain.
 */
#include "ArticleFixture.h"
#include "articles/ArticleLookup.h"
#include "articles/ArticleSales.h"

namespace {

// The trailing comments give each row's record number, which LookupCases and BookingCases use as
// expected results.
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
    // The loop adds codes 30 to 41 as records 14 to 25. From 31, following ten links reaches 41 at
    // record 25; from 30, reaching it would take eleven.
    return rows;
}

// keyDigitsAfter is what sale.keyDigits must hold after the look-up. embeddedValue is the part cut
// out of an in-store code.
struct LookupCase {
    const char* what;
    const char* keys;
    const char* qtyText;
    std::optional<uint32_t> found;
    const char* keyDigitsAfter;
    const char* embeddedValue;
    const char* inserted; // code of the row the look-up added, if any
};

// "2123456012345" turns into the stored code "2123456000000", with "01234" as the embedded value.
// With a keyed quantity other than 1, the full code is kept and no row is found. An unknown code,
// or a link to a missing code, adds that code as a new row. A code without a digit from 1 to 9
// adds nothing.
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
    // Preset to "stale", so each case shows that LookupArticle overwrites it, with an empty string
    // when no value is embedded.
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
    // An added row has a blank name and major 0, so it cannot be sold. The second look-up must
    // fail without adding the row again, which the count check after this block confirms.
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
    // The 14-digit link is kept whole, while the name is cut to 15 characters. Price "-0" reads as
    // 0, and INTERNAL "Y" reads as true just as "T" does for MAJOR_PLU.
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

// The description in the station's characters (Windows-1252), whatever the
// code page the table's header names.
TEST_F(ArticleFixture, TheDescriptionIsReadInTheTablesCodePage) {
    // Each header byte names the table's code page. The name bytes are written in that page, and
    // the expected result is what they become in the station's characters, "?" where there is no
    // match.
    const struct {
        uint8_t codePage;
        const char* name;
        const char* station;
    } cases[] = {
        {0x02,
         "CAF\x90 \x81"
         "BER",
         "CAF\xC9 \xFC"
         "BER"},                        // code page 850
        {0x01, "\x9B\xAB", "\xA2\xBD"}, // 437: cent sign, one half
        {0x65, "\x8C\x88", "??"},       // 866: Cyrillic has no place
        {0x03, "CAF\xC9", "CAF\xC9"},   // the station's own
    };
    for (const auto& c : cases) {
        TableShape shape;
        shape.codePage = c.codePage;
        WriteTable({{.code = "42", .name = c.name, .price = "1", .major = "1"}}, shape);
        auto table = Open();
        ASSERT_TRUE(table);
        SaleContext sale;
        sale.keyDigits = "42";
        ArticleLookupResult result;
        ASSERT_TRUE(LookupArticle(table.get(), sale, result));
        // Compares only as many characters as the expected text holds, so whatever follows them in
        // the name does not matter.
        EXPECT_EQ(result.name.substr(0, std::string(c.station).size()), c.station)
            << int(c.codePage);
    }
}

TEST(LookupWithoutTable, FindsNothing) {
    SaleContext sale;
    sale.keyDigits = "12345";
    ArticleLookupResult result;
    // With no table, the look-up reports nothing found.
    EXPECT_FALSE(LookupArticle(nullptr, sale, result));
}

// One scan of `code` as the sale dialogue runs it: look-up, the row into the
// chain, the booking at the register's next message, and the linked
// articles after it.
void Sell(ArticleTable& table, SaleContext& sale, const std::string& code, double qty) {
    // The twelve steps bound the loop. Each pass looks up keyDigits, records the row in the chain,
    // books it and, while chainNext is set, moves on to the link code stored before the booking.
    sale.keyDigits = code;
    for (int step = 0; step < 12; ++step) {
        ArticleLookupResult result;
        // A failed look-up ends the scan and leaves chainNext as the last booking set it;
        // AChainEntryNoLookupFilledBooksNothing relies on this.
        if (!LookupArticle(&table, sale, result)) return;
        sale.linkCode = result.link;
        StoreInSaleChain(sale, result.record);
        const SaleOutcome outcome = RecordArticleSale(&table, sale, 1, SaleQuantity::Nearest(qty));
        // ASSERT_FALSE returns from Sell at once if a booking fails, skipping the rest of the
        // chain.
        ASSERT_FALSE(outcome.Error) << outcome.Error->Describe();
        if (!sale.chainNext) return;
        sale.keyDigits = sale.linkCode;
    }
}

// rows lists each record to check and its expected figures: sold quantity, stock quantity and
// amount, as RowFigures compares them.
struct BookingCase {
    const char* what;
    const char* code;
    double qty;
    bool thenVoid;
    std::vector<std::pair<uint32_t, RowFigures>> rows;
};

// 1.5 × 333 = 499.5 rounds to the even 500, and 2.5 × 333 = 832.5 to 832. A return of -1 raises
// stock and lowers the amount. Selling 800 also books its deposit 801, at 2 × 25 = 50. Voiding
// restores zero on every record the chain touched. 501 is sold through its link to record 0.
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
    // A counter at or below zero means the chain is closed.
    EXPECT_LE(sale.chain.counter, 0) << "the chain is closed";
    if (c.thenVoid) {
        const SaleOutcome voided =
            ReverseArticleSale(table.get(), sale, 1, SaleQuantity::Nearest(c.qty));
        EXPECT_FALSE(voided.Error);
        // A void brings the counter back to exactly 0.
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
    // Code 500 has major 0 and link 0, so the bottle's link now leads to a row that cannot be
    // sold.
    edit.Set(LinkField, unsellable);
    ASSERT_EQ(table->Post(edit), std::nullopt);
    Sell(*table, sale, "800", 1);
    EXPECT_TRUE(sale.chainNext) << "the link's look-up failed";
    // Should the register's next message book anyway, there is nothing to book.
    const uint32_t booked = static_cast<uint32_t>(table->Revision());
    const SaleOutcome outcome = RecordArticleSale(table.get(), sale, 1, SaleQuantity::Whole(1));
    EXPECT_TRUE(outcome.Bookings.empty());
    EXPECT_EQ(table->Revision(), booked);
    EXPECT_EQ(table->Figures(0), (RowFigures{"1.000", "-1.000", "150"}));
    // Record 3, the unsellable target, keeps zero figures, and MILK keeps only its first sale.
    EXPECT_EQ(table->Figures(3), (RowFigures{"0.000", "0.000", "0"}));
}

TEST_F(ArticleFixture, AnAmountBeyondAnyFieldIsRefusedUnwritten) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    const std::string before = FileBytes();
    // Each quantity is far beyond what the ten-character SOLD_AMT field can hold. Sale and
    // reversal must both be refused before any byte or journal line is written.
    for (const double qty : {9.18e18, -1e19, 1e300}) {
        EXPECT_TRUE(std::holds_alternative<FileError>(table->BookSale(0, qty, 1))) << qty;
        EXPECT_TRUE(std::holds_alternative<FileError>(table->ReverseSale(0, qty, 1))) << qty;
    }
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(JournalText().find("sale "), std::string::npos) << JournalText();
}

TEST_F(ArticleFixture, AChainStopsAfterTenLinkedArticles) {
    std::vector<Article> rows;
    // Thirteen sellable rows, codes 50 to 62, each linked to the next. A scan books records 0 to
    // 10 and stops before record 11.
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
    // One reverse undoes the whole chain of eleven bookings.
    ReverseArticleSale(table.get(), sale, 1, SaleQuantity::Whole(1));
    for (uint32_t record = 0; record <= 11; ++record)
        EXPECT_EQ(table->Figures(record).SoldQty, "0.000") << record;
}

// The station's one rounding rule on amounts: the nearest whole minor unit,
// a half to the even one, worked out on the decimal quantity keyed.
TEST_F(ArticleFixture, AmountsRoundHalvesToEven) {
    const struct {
        const char* price;
        double qty;
        const char* amount;
    } cases[] = {
        {"300", 1.005, "302"}, // 301.5 (1.00499999... as a double)
        {"100", 1.015, "102"}, // 101.5 (1.01499999... as a double)
        {"100", 1.025, "102"}, // 102.5
        {"333", 1.5, "500"},   // 499.5
        {"333", 2.5, "832"},   // 832.5
        {"5", 0.5, "2"},       // 2.5
        {"5", 1.5, "8"},       // 7.5
        {"5", -1.5, "-8"},     // -7.5
        {"5", -0.5, "-2"},     // -2.5
        {"7", 0.001, "0"},     // 0.007
        {"1000", 0.0005, "0"}, // a quantity is kept in thousandths: 0.0005 is 0
        {"1000", 0.0015, "2"}, // and 0.0015 is 2
    };
    // Each pass writes a fresh table, so the amount starts at zero. The table is destroyed at the
    // end of the pass, which releases the lock for the next Open.
    for (const auto& c : cases) {
        WriteTable({{.code = "42", .price = c.price, .major = "1"}});
        auto table = Open();
        ASSERT_TRUE(table);
        ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(0, c.qty, 1)));
        EXPECT_EQ(table->Figures(0).SoldAmt, c.amount) << c.price << " x " << c.qty;
    }
}

// A figure field with fewer places than the quantity keeps it rounded by the
// same rule: 1.005 and 1.015 are halves at two places.
TEST_F(ArticleFixture, QuantitiesRoundToTheFieldsPlacesHalvesToEven) {
    std::vector<TestField> layout = ArticleLayout();
    // Both figure fields get two decimals, and the rows start at "0.00" so their contents fit the
    // changed layout.
    layout[SoldQtyField].decimals = 2;
    layout[StockQtyField].decimals = 2;
    const std::pair<double, const char*> cases[] = {
        {1.005, "1.00"}, {1.015, "1.02"}, {1.025, "1.02"}, {-1.015, "-1.02"}, {2, "2.00"}};
    for (const auto& [qty, sold] : cases) {
        WriteTable(
            {{.code = "42", .price = "1", .major = "1", .soldQty = "0.00", .stockQty = "0.00"}},
            {.fields = layout});
        auto table = Open();
        ASSERT_TRUE(table);
        ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(0, qty, 1)));
        EXPECT_EQ(table->Figures(0).SoldQty, sold) << qty;
    }
}

// The quantity keys as the sale books them: thousandths, exact; a fourth
// place rounded by the station's rule.
TEST(SaleQuantity, KeyedIsADecimalInThousandths) {
    // Reading stops at the first character that cannot continue a number: "2x5" gives 2000 and
    // "1.2.3" gives 1200. A fourth decimal place rounds half to even, so 1.0005 gives 1000 and
    // 1.0015 gives 1002. Anything past an exact half, as in 1.00050001, rounds up to 1001.
    const std::pair<const char*, int64_t> cases[] = {
        {"3", 3000},        {"1.5", 1500},    {"1.005", 1005},
        {"-2", -2000},      {"", 0},          {"x", 0},
        {"2x5", 2000},      {"1.2.3", 1200},  {".5", 500},
        {"1.0005", 1000},   {"1.0015", 1002}, {"1.00050001", 1001},
        {"-1.0005", -1000}, {"0.0004999", 0}, {"+7", 7000},
    };
    for (const auto& [text, thousandths] : cases)
        EXPECT_EQ(SaleQuantity::Keyed(text), SaleQuantity::Thousandths(thousandths)) << text;
    // Twenty digits cannot be held in thousandths, so the quantity reads as not valid rather than
    // as a wrapped number.
    EXPECT_FALSE(SaleQuantity::Keyed("99999999999999999999").Valid());
    EXPECT_EQ(SaleQuantity::Ratio(1234, 1000), SaleQuantity::Thousandths(1234));
    // Scaled(n) gives the ratio in units of ten to the power of minus n, rounded half to even.
    // 1000/3 at three places is 333333; -1/8 at two places is -12.5, which becomes -12.
    EXPECT_EQ(SaleQuantity::Ratio(1000, 3).Scaled(3), 333333);
    EXPECT_EQ(SaleQuantity::Ratio(-1, 8).Scaled(2), -12); // -12.5 hundredths
}

// Same stopping rule as SaleQuantity::Keyed, but the result is a plain double with no rounding to
// thousandths.
TEST(KeyedNumber, ReadsUpToTheFirstCharacterThatIsNoPartOfANumber) {
    const std::pair<const char*, double> cases[] = {{"3", 3}, {"1.5", 1.5}, {"-2", -2},    {"", 0},
                                                    {"x", 0}, {"2x5", 2},   {"1.2.3", 1.2}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(KeyedNumber(text), value) << text;
}

} // namespace
