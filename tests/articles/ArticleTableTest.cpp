/*
 * Tests ArticleTable on DBF files the fixture writes. The tests check that an edit writes only the
 * fields it changed, that figure edits go to the journal, and that bar codes stay unique. They
 * also check that observers hear each change, how rows are ordered and located, and how a
 * production index file the table cannot update is detached.
 */
#include "ArticleFixture.h"
#include "MdxBuilder.h"
#include "articles/ArticleViews.h"

namespace {

// Four rows whose names mix cases and whose prices tie at 150, for the ordering and lookup tests.
std::vector<Article> Shop() {
    return {{.code = "1001", .name = "Milk", .price = "150"},
            {.code = "1002", .name = "bread", .price = "1000"},
            {.code = "1003", .name = "COFFEE", .price = "150"},
            {.code = "1004", .name = "coffee filters", .price = "75"}};
}

TEST_F(ArticleFixture, AnEditWritesOnlyTheFieldsTheOperatorChanged) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    RowEdit edit(0);
    edit.Set(NameField, std::string("Whole milk"));
    // A register books a sale on the row while the operator is editing it.
    ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(0, 2, 1)));
    ASSERT_EQ(table->Post(edit), std::nullopt);
    EXPECT_EQ(table->Text(0, NameField), "Whole milk");
    // The sale's figures survive the post (2 at a price of 150 is 300), so the post wrote the name
    // and left the figures alone.
    EXPECT_EQ(table->Figures(0), (RowFigures{"2.000", "-2.000", "300"}));
    // The file holds the same row as memory.
    const DbfHeader& header = table->File().Header();
    EXPECT_EQ(FileBytes().substr(header.RecordOffset(0), header.RecordLength),
              std::string(table->File().Record(0)));
}

TEST_F(ArticleFixture, AnEditOfTheFiguresIsJournaledBeforeTheRowIsWritten) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    RowEdit edit(1);
    edit.Set(SoldQtyField, 0.0);
    edit.Set(SoldAmtField, 0.0);
    edit.Set(StockQtyField, 12.0);
    ASSERT_EQ(table->Post(edit), std::nullopt);
    // The journal numbers records from 1, so row 1 appears as record=2.
    EXPECT_NE(JournalText().find(" edit record=2 code=1002 sold_qty=0.000 stock_qty=12.000 "
                                 "sold_amt=0\n"),
              std::string::npos)
        << JournalText();
    RowEdit nameOnly(1);
    nameOnly.Set(NameField, std::string("Rye bread"));
    const std::string journal = JournalText();
    ASSERT_EQ(table->Post(nameOnly), std::nullopt);
    EXPECT_EQ(JournalText(), journal) << "the journal keeps the figures only";
}

TEST_F(ArticleFixture, CodesStayUnique) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    // The refused code's message names the existing row as record 3, counted from 1.
    auto duplicate = table->InsertArticle("1003");
    ASSERT_TRUE(std::holds_alternative<FileError>(duplicate));
    EXPECT_NE(
        std::get<FileError>(duplicate).Message.find("code 1003 is already in the table (record 3)"),
        std::string::npos);
    RowEdit recode(0);
    recode.Set(BarCodeField, std::string("1004"));
    // Taking another row's code is refused, so Post returns an error.
    ASSERT_TRUE(table->Post(recode));
    // A new code moves the row in the key.
    recode.Set(BarCodeField, std::string("2001"));
    ASSERT_EQ(table->Post(recode), std::nullopt);
    EXPECT_EQ(table->FindCode("2001"), 0u);
    EXPECT_EQ(table->FindCode("1001"), std::nullopt);
    // Neither the refused insert nor the refused post added a record to the header's count.
    EXPECT_EQ(HeaderCount(FileBytes()), 4u);
}

TEST_F(ArticleFixture, ObserversHearOfEveryChange) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    std::vector<std::pair<ArticleChange::Kind, uint32_t>> heard;
    ArticleSubscription subscription = table->Subscribe(
        [&](const ArticleChange& change) { heard.emplace_back(change.What, change.Record); });
    RowEdit edit(2);
    edit.Set(PriceField, 160.0);
    ASSERT_EQ(table->Post(edit), std::nullopt);
    ASSERT_EQ(table->Post(edit), std::nullopt); // nothing changes: nothing written, nothing told
    ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(1, 1, 2)));
    // The insert appends after the four rows, so the observer hears record 4.
    ASSERT_TRUE(std::holds_alternative<uint32_t>(table->InsertArticle("9")));
    ASSERT_EQ(table->Delete(3), std::nullopt);
    using K = ArticleChange::Kind;
    EXPECT_EQ(heard, (std::vector<std::pair<K, uint32_t>>{
                         {K::Edited, 2}, {K::Booked, 1}, {K::Inserted, 4}, {K::Deleted, 3}}));
    // There is one revision per change heard; the repeated post that changed nothing adds none.
    EXPECT_EQ(table->Revision(), 4u);
    subscription = {};
    ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(1, 1, 2)));
    EXPECT_EQ(heard.size(), 4u);
    // A subscription that outlives its table leaves nothing behind.
    subscription = table->Subscribe([](const ArticleChange&) {});
    // The table is destroyed first, and only then is the subscription dropped.
    table.reset();
    subscription = {};
}

TEST_F(ArticleFixture, RowsAreLocatedAndOrderedByAnyField) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    const std::vector<uint32_t> byPrice = RowsOrderedBy(*table, PriceField);
    // Prices compare as numbers: 75, 150, 150, 1000.
    EXPECT_EQ(byPrice, (std::vector<uint32_t>{3, 0, 2, 1})) << "by value, ties in file order";
    // By default names compare byte by byte, capitals first: COFFEE, Milk, bread, coffee filters.
    EXPECT_EQ(RowsOrderedBy(*table, NameField), (std::vector<uint32_t>{2, 0, 1, 3}));
    const std::vector<uint32_t> byName = RowsOrderedBy(*table, NameField, true);
    // With true, case is ignored: bread, COFFEE, coffee filters, Milk.
    EXPECT_EQ(byName, (std::vector<uint32_t>{1, 2, 3, 0}));

    const std::vector<uint32_t> fileOrder = VisibleRows(*table);
    struct Case {
        std::size_t field;
        const char* text;
        bool partial;
        const std::vector<uint32_t>* order;
        std::optional<uint32_t> found;
    } cases[] = {
        {NameField, "cof", true, &fileOrder, 2},
        {NameField, "COFFEE F", true, &fileOrder, 3},
        {NameField, "coffee", false, &fileOrder, 2},
        {NameField, "coffe", false, &fileOrder, std::nullopt},
        {NameField, "MILK", false, &fileOrder, 0},
        {NameField, "tea", true, &fileOrder, std::nullopt},
        {BarCodeField, "1004", false, &fileOrder, 3},
        {PriceField, "150", false, &byPrice, 0},
        {PriceField, "1", true, &byPrice, 0},
    };
    // Lookups ignore case. A partial search finds the first row in the given order whose text
    // starts with the search, so "1" by price skips the 75 row and finds row 0 at 150. An exact
    // search needs the whole text, so "coffe" finds nothing.
    for (const Case& c : cases)
        EXPECT_EQ(LocateRow(*table, *c.order, c.field, c.text, c.partial), c.found) << c.text;
}

// forClause puts a FOR clause on the NAME tag; detaches says whether the write is expected to
// detach the index file.
struct MdxCase {
    const char* what;
    bool forClause;
    void (*write)(ArticleTable& table);
    bool detaches;
};

const MdxCase MdxCases[] = {
    {"a sale", false,
     [](ArticleTable& t) { ASSERT_TRUE(std::holds_alternative<SaleBooking>(t.BookSale(0, 1, 1))); },
     false},
    {"an edit of an unindexed field", false,
     [](ArticleTable& t) {
         RowEdit e(0);
         e.Set(PriceField, 9.0);
         ASSERT_EQ(t.Post(e), std::nullopt);
     },
     false},
    {"an edit of an indexed field", false,
     [](ArticleTable& t) {
         RowEdit e(0);
         e.Set(NameField, std::string("Skimmed milk"));
         ASSERT_EQ(t.Post(e), std::nullopt);
     },
     true},
    {"an edit of a field inside an expression", false,
     [](ArticleTable& t) {
         RowEdit e(0);
         e.Set(MinStockField, 4.0);
         ASSERT_EQ(t.Post(e), std::nullopt);
     },
     true},
    {"an insert", false,
     [](ArticleTable& t) {
         // 70 plus the row count gives each call a fresh code: 74, then 75.
         ASSERT_TRUE(std::holds_alternative<uint32_t>(
             t.InsertArticle(std::to_string(70 + t.RecordCount()))));
     },
     true},
    {"a sale, with a FOR clause", true,
     [](ArticleTable& t) { ASSERT_TRUE(std::holds_alternative<SaleBooking>(t.BookSale(0, 1, 1))); },
     true},
};

class ProductionIndex : public ArticleFixture, public ::testing::WithParamInterface<MdxCase> {};

TEST_P(ProductionIndex, IsDetachedOnlyByAWriteItCannotFollow) {
    TableShape shape;
    shape.mdxFlag = 1;
    WriteTable(Shop(), shape);
    // Three tags: the bar code alone, the name through UPPER, and an expression over two fields.
    const std::string mdx = BuildMdx({{"BAR_CODE", "BAR_CODE", false},
                                      {"NAME", "UPPER(NAME)", GetParam().forClause},
                                      {"REORDER", "STR(MIN_STOCK,8,2)+NAME", false}});
    folder.Write("articles.mdx", mdx);
    auto table = Open();
    ASSERT_TRUE(table);
    ASSERT_EQ(table->Indexes().size(), 3u);
    EXPECT_EQ(table->Indexes()[1].Name, "NAME");
    EXPECT_EQ(table->Indexes()[1].KeyExpression, "UPPER(NAME)");
    EXPECT_EQ(table->Indexes()[1].Field, NameField);
    // A tag whose expression spans two fields has no single field, so its Field is -1.
    EXPECT_EQ(table->Indexes()[2].Field, -1);
    // In UPPER(NAME) order the rows run bread, COFFEE, coffee filters, MILK.
    EXPECT_EQ(RowsInIndexOrder(*table, table->Indexes()[1]), (std::vector<uint32_t>{1, 2, 3, 0}));

    // The write runs twice to show that the notice comes only once.
    GetParam().write(*table);
    GetParam().write(*table);
    const std::vector<std::string> notices = table->TakeNotices();
    const std::string message = "The index file articles.mdx is detached from the table and must "
                                "be rebuilt in the database program that made it";
    if (GetParam().detaches) {
        // Byte 28 of a dBASE header is the production index flag: 1 as written, 0 once the index
        // is detached.
        EXPECT_EQ(FileBytes()[28], 0);
        EXPECT_EQ(notices, std::vector<std::string>{message}) << "told once";
        EXPECT_NE(JournalText().find(" note " + message + "\n"), std::string::npos);
    } else {
        EXPECT_EQ(FileBytes()[28], 1);
        EXPECT_TRUE(notices.empty());
    }
    EXPECT_EQ(folder.Read("articles.mdx"), mdx) << "the station never writes the index file";
}

// Runs the test once per MdxCases entry.
INSTANTIATE_TEST_SUITE_P(Writes, ProductionIndex, ::testing::ValuesIn(MdxCases));

TEST_F(ArticleFixture, WithoutAnIndexFileTheBarCodeKeyIsTheOnlyIndex) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    ASSERT_EQ(table->Indexes().size(), 1u);
    EXPECT_EQ(table->Indexes()[0].Name, "BAR_CODE");
    EXPECT_EQ(table->Indexes()[0].Field, BarCodeField);
    EXPECT_TRUE(table->MdxPath().empty());
}

} // namespace
