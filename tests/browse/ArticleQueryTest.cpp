/*
 * Checks BrowseQueryLines, the select text the tab shows, and ArticleQuery's Select through the
 * ShopQuery fixture, which returns either codes or a message. After every select, LastText must
 * equal BrowseQueryLines for the same table, condition and field, so the shown text is what ran.
 * Failed selects must report in the engine's words or the query's own, and must leave the query
 * usable.
 */
#include "ShopQueryFixture.h"

namespace {

// With no condition there is no where line, but an empty condition still gives "where ". A double
// quote in a table or field name is doubled inside the quoted name.
TEST(BrowseQueryLines, ReadsAsTheTabShowsIt) {
    using Lines = std::vector<std::string>;
    const struct {
        std::string table;
        std::optional<std::string> condition;
        std::string field;
        Lines lines;
    } cases[] = {
        {"ArticlesIta.DBF",
         std::nullopt,
         "BAR_CODE",
         {R"(select * from "ArticlesIta.DBF")", "order by", R"("BAR_CODE")"}},
        {"ArticlesIta.DBF",
         "STOCK_QTY<MIN_STOCK",
         "BAR_CODE",
         {R"(select * from "ArticlesIta.DBF")", "where STOCK_QTY<MIN_STOCK", "order by",
          R"("BAR_CODE")"}},
        {R"(shop "best".v2.dbf)",
         "",
         R"(NA"ME)",
         {R"(select * from "shop ""best"".v2.dbf")", "where ", "order by", R"("NA""ME")"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrowseQueryLines(c.table, c.condition, c.field), c.lines) << c.table;
}

TEST_F(ShopQuery, FiltersAndOrdersAsAShopExpects) {
    const struct {
        std::optional<std::string> condition;
        std::string order;
        Codes codes;
    } cases[] = {
        {std::nullopt, "BAR_CODE", AllCodes},
        {"STOCK_QTY<MIN_STOCK", "NAME", {"102", "103", "107"}},
        {"SOLD_QTY>0", "NAME", {"104", "102", "107"}},
        {"PRICE>1000", "PRICE", {"107", "102", "104"}},
        {"MAJOR_PLU = 1", "BAR_CODE", {"102", "106"}},
        // Case ignored, equal names in file order.
        {std::nullopt, "NAME", {"101", "104", "102", "103", "107", "105", "106"}},
        {std::nullopt, "PRICE", {"101", "106", "103", "105", "107", "102", "104"}},
        {"NAME = 'APPLE'", "BAR_CODE", {"101"}},
        {"NAME like 'co%' or length(BAR_CODE) <> 3", "BAR_CODE", {"107"}},
        {"PRICE>1000 -- the dear ones", "PRICE", {"107", "102", "104"}},
        {"NAME = 'a)b;c' or NAME = [NAME]", "BAR_CODE", AllCodes},
        {"(PRICE > 1000) and (MAJOR_PLU)", "name", {"102"}},
        {"typeof(PRICE) = 'integer' and typeof(STOCK_QTY) = 'real' and typeof(NAME) = 'text' "
         "and typeof(MAJOR_PLU) = 'integer'",
         "BAR_CODE", AllCodes},
    };
    // Each case also shows that brackets or a semicolon inside quotes, such as 'a)b;c', or
    // brackets as an identifier, such as [NAME], are taken as part of the condition.
    for (const auto& c : cases) {
        const std::string what = c.condition.value_or("(none)") + " by " + c.order;
        EXPECT_EQ(Select(c.condition, c.order), c.codes) << what;
        // The text kept from the last select must be the same lines BrowseQueryLines builds, so
        // the tab cannot show one query and run another.
        EXPECT_EQ(query->LastText(), BrowseQueryLines("ArticlesIta.DBF", c.condition, c.order))
            << what;
    }
}

// A sale, an insert and a delete made on the table after the query was opened all show up in the
// next select. Record 2's code 103 is gone, and 108 is there.
TEST_F(ShopQuery, ReadsTheRowsAsTheyAreNowNotACopy) {
    ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(0, 1, 1)));
    EXPECT_EQ(Select("SOLD_QTY>0", "BAR_CODE"), (Codes{"101", "102", "104", "107"}));
    ASSERT_TRUE(std::holds_alternative<uint32_t>(table->InsertArticle("108")));
    ASSERT_FALSE(table->Delete(2));
    EXPECT_EQ(Select(std::nullopt, "BAR_CODE"),
              (Codes{"101", "102", "104", "105", "106", "107", "108"}));
}

// The odd name is quoted throughout. A reserved engine name comes back as a message containing
// "reserved", not a query.
TEST_F(ShopQuery, QuotesTheTableName) {
    const std::string name = R"(shop "best".v2.dbf)";
    auto quoted = OpenQuery(name);
    ASSERT_TRUE(quoted);
    EXPECT_EQ(CodesOf(quoted->Select("PRICE>1000", "PRICE")), (Codes{"107", "102", "104"}));
    EXPECT_EQ(quoted->LastText().front(), R"(select * from "shop ""best"".v2.dbf")");
    // A name the engine keeps for itself fails in its words, not by a crash.
    auto reserved = ArticleQuery::Open(*table, "sqlite_master");
    ASSERT_TRUE(std::holds_alternative<std::string>(reserved));
    EXPECT_NE(std::get<std::string>(reserved).find("reserved"), std::string::npos)
        << std::get<std::string>(reserved);
}

// A condition the engine cannot compile is reported in its own words, and
// an unknown sort field in ours; the query stays usable after either.
TEST_F(ShopQuery, ReportsWhatIsWrongWithAConditionOrSortField) {
    // Condition errors carry the engine's own text; bad order fields, an empty one or one with
    // quotes and a semicolon, get "no field" or the field's name.
    const struct {
        std::optional<std::string> condition;
        std::string order;
        std::string message;
    } cases[] = {
        {"PRICE >", "BAR_CODE", "syntax error"},
        {"NOPE > 1", "BAR_CODE", "no such column: NOPE"},
        {"None", "BAR_CODE", "no such column: None"},
        {"", "BAR_CODE", "syntax error"},
        {"foo(PRICE) > 0", "BAR_CODE", "no such function: foo"},
        {std::nullopt, "NOPE", "NOPE"},
        {std::nullopt, "", "no field"},
        {"PRICE>0", R"(NAME"; drop table x; --)", "no field"},
    };
    for (const auto& c : cases) {
        const auto selected = query->Select(c.condition, c.order);
        const auto* message = std::get_if<std::string>(&selected);
        ASSERT_NE(message, nullptr) << c.condition.value_or("(none)") << " by " << c.order;
        EXPECT_NE(message->find(c.message), std::string::npos) << *message;
    }
    // After every failure above, a plain select still returns all codes.
    EXPECT_EQ(Select(std::nullopt, "BAR_CODE"), AllCodes);
}

} // namespace
