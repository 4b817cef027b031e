/*
 * Checks that ArticleQuery::Select turns down operator filters that are anything other than one
 * condition on the article table, stops a filter that runs too long, and still maps rows when a
 * field is named ROWID. Each refusal comes back as the string side of the result variant. After
 * every refusal the test compares the file bytes and runs a plain query to show nothing changed.
 */
#include "ShopQueryFixture.h"

namespace {

// Nested replace() calls that would grow the name to megabytes.
std::string GrowingText() {
    // Eight x's, each turned into four by every one of the ten replace levels: 8 × 4^10 =
    // 8,388,608 characters, wrapped in length() so the whole text is still a valid condition.
    std::string text = "NAME || 'xxxxxxxx'";
    for (int i = 0; i < 10; ++i)
        text = "replace(" + text + ", 'x', 'xxxx')";
    return "length(" + text + ") > 0";
}

// Whatever the operator types, the file stays as it was and the next query
// works; what is refused says why.
TEST_F(ShopQuery, RefusesWhatIsNotAConditionOnTheTable) {
    const std::string before = FileBytes();
    // Each case pairs a condition with a piece its refusal message must contain; the NUL case is
    // built with an explicit length of 17 so the text after the zero byte is kept, and the blank
    // case is one character over the limit.
    const struct {
        std::string condition;
        std::string message;
    } cases[] = {
        {R"(1; delete from "ArticlesIta.DBF")", "second statement"},
        {"PRICE > 0; select 1", "second statement"},
        {"1; pragma query_only=0", "second statement"},
        {"1; attach database 'other.db' as other", "second statement"},
        {R"(x) union select rowid from "ArticlesIta.DBF" --)", "did not open"},
        {"1) union select rowid from sqlite_master --", "did not open"},
        {"1) union select 100000 where (1", "did not open"},
        {"exists (select 1 from sqlite_master)", "reads sqlite_master"},
        {"exists (select 1 from sqlite_schema)", "not the article table"},
        {"exists (select 1 from pragma_table_info('ArticlesIta.DBF'))", "Only a condition"},
        {"exists (select 1 from json_each('[1]'))", "article table"},
        {"PRICE > (with recursive c(n) as (select 1 union all select n + 1 from c) "
         "select max(n) from c)",
         "recursive"},
        {"load_extension('x') is null", "load_extension"},
        {"random() > 0", "random"},
        {"randomblob(1000000000) is null", "randomblob"},
        {"1 group by NAME", "syntax error"},
        {"PRICE > 0 /* the rest", "incomplete"},
        {std::string("1\0; delete from x", 17), "NUL"},
        {std::string(1001, ' '), "longer than 1000"},
        {GrowingText(), "too big"},
    };
    for (const auto& c : cases) {
        const auto selected = query->Select(c.condition, "BAR_CODE");
        const auto* message = std::get_if<std::string>(&selected);
        ASSERT_NE(message, nullptr) << c.condition;
        // Only a part of the message is matched, so the wording around it may change.
        EXPECT_NE(message->find(c.message), std::string::npos) << c.condition << ": " << *message;
        EXPECT_EQ(FileBytes(), before) << c.condition;
        // With no condition every visible row is selected, so the seven codes show the refused
        // text left the query working.
        EXPECT_EQ(Select(std::nullopt, "BAR_CODE"), AllCodes) << "after " << c.condition;
    }
}

TEST_F(ShopQuery, StopsAQueryThatRunsOnAndStaysUsable) {
    std::vector<Article> articles;
    // 400 rows with codes 1000 to 1399 make the four-way self join below 400^4, about 25.6
    // billion, combinations.
    for (int i = 0; i < 400; ++i) {
        Article a;
        a.code = std::to_string(1000 + i);
        articles.push_back(a);
    }
    ASSERT_NO_FATAL_FAILURE(Reopen(articles));
    query->SetTimeLimit(std::chrono::milliseconds(100));
    // 400 to the fourth combinations: hours, were it not stopped.
    const std::string forever = R"(exists (select 1 from "ArticlesIta.DBF" a, "ArticlesIta.DBF" b,)"
                                R"( "ArticlesIta.DBF" c, "ArticlesIta.DBF" d)"
                                " where a.PRICE + b.PRICE + c.PRICE + d.PRICE < 0)";
    const auto selected = query->Select(forever, "NAME");
    const auto* message = std::get_if<std::string>(&selected);
    ASSERT_NE(message, nullptr);
    // The exact message carries the limit that was set, here 100 ms.
    EXPECT_EQ(*message, "The filter took longer than 100 ms and was stopped");
    // A plain filter afterwards still returns all 400 rows.
    EXPECT_EQ(Select("PRICE > 0", "BAR_CODE").size(), 400u);
}

// dBASE allows a field called ROWID; the row numbers must still come out.
TEST_F(ShopQuery, FindsTheRowNumbersBehindAFieldNamedRowid) {
    TableShape shape;
    shape.fields = ArticleLayout();
    // Renames field 9 of the standard layout, so the table has a field called ROWID that a filter
    // could mix up with the record number.
    shape.fields[9].name = "ROWID";
    std::vector<Article> articles(3);
    for (std::size_t i = 0; i < articles.size(); ++i)
        articles[i].code = std::to_string(201 + i), articles[i].link = "7";
    ASSERT_NO_FATAL_FAILURE(Reopen(articles, shape));
    // The rows differ only in their codes, so all three match, and the codes show that the numbers
    // returned are the real records.
    EXPECT_EQ(CodesOf(query->Select("ROWID = 7", "BAR_CODE")), (Codes{"201", "202", "203"}));
}

} // namespace
