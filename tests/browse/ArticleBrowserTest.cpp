/*
 * Drives an ArticleBrowser over the fixture's five-row table and checks its two views: the query
 * view of browse mode, a select with an optional condition and an order field, and the table view
 * of edit mode, ordered by an index. Rows are read back as bar codes through Codes and
 * CurrentCode, and what the operator was told or asked through ScriptedOperator's infos, questions
 * and answers. Tests that write either reopen the table from disk or compare the file's bytes, so
 * they see what reached the file.
 */
#include "BrowserFixture.h"

#include "articles/ArticleFields.h"

using Texts = std::vector<std::string>;

TEST_F(BrowserFixture, OpensInBrowseModeWithTheSelectorsFilledFromTheFields) {
    EXPECT_EQ(browser->Mode(), BrowseMode::Browse);
    // The first entry, "None", stands for no condition; the other two are condition texts that the
    // filter selector offers as they are.
    EXPECT_EQ(browser->FilterEntries(), (Texts{"None", "STOCK_QTY<MIN_STOCK", "SOLD_QTY>0"}));
    // Eleven names, one for each of the eleven values that every fixture row gives, with MIN_STOCK
    // last.
    ASSERT_EQ(browser->FieldNames().size(), 11u);
    EXPECT_EQ(browser->FieldNames()[10], "MIN_STOCK");
    EXPECT_TRUE(browser->QueryOpen());
    // No filter, ordered by the first field (text: "123" < "42" < "555").
    EXPECT_EQ(Codes(browser->QueryRows()), (Texts{"123", "42", "555", "7000", "8001"}));
    EXPECT_EQ(browser->QueryText().front(), "select * from \"articles.dbf\"");
    EXPECT_EQ(CurrentCode(), "123");
}

TEST_F(BrowserFixture, TheFilterEntriesSelectTheirRows) {
    // Entry 2 is SOLD_QTY>0, ordered by name: only 42 (sold 4.500) and 123 (sold 2.000) qualify,
    // and Apples sorts before Coffee beans.
    browser->SelectorsChanged(2, NameField);
    EXPECT_EQ(Codes(browser->QueryRows()), (Texts{"42", "123"}));
    // STOCK_QTY<MIN_STOCK: 123 (8<10), 42 (1<2) and 555 (3<4) pass; 8001 (30<5) and 7000 (12<0) do
    // not.
    browser->SelectorsChanged(1, NameField);
    EXPECT_EQ(Codes(browser->QueryRows()), (Texts{"42", "123", "555"}));
    browser->SelectorsChanged(0, NameField);
    EXPECT_EQ(browser->QueryRows().size(), 5u);
    // A typed text leaves no entry selected: no condition.
    browser->SelectorsChanged(-1, PriceField);
    // Ordered by price as numbers, 250, 300, 900, 1500, 2400; as text, 1500 would come before 250.
    EXPECT_EQ(Codes(browser->QueryRows()), (Texts{"42", "7000", "8001", "123", "555"}));
    EXPECT_TRUE(ui.infos.empty());
}

TEST_F(BrowserFixture, ARefusedConditionClosesTheViewUntilAValidRebuild) {
    // Enter on "None" sends that text itself as a condition, which is refused, so the view is
    // closed and one info names the text.
    browser->FilterTyped("None", 0); // Enter on the entry "None"
    EXPECT_FALSE(browser->QueryOpen());
    EXPECT_TRUE(browser->QueryRows().empty());
    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_NE(ui.infos[0].find("None"), std::string::npos) << ui.infos[0];
    // Choosing entry 0 rebuilds the query with no condition and opens the view again.
    browser->SelectorsChanged(0, 0);
    EXPECT_TRUE(browser->QueryOpen());
    EXPECT_EQ(browser->QueryRows().size(), 5u);
}

// The search text's code rules, and what a code not in the table does in
// each mode.
TEST_F(BrowserFixture, SearchByCode) {
    const struct {
        const char* text;
        bool editMode;
        bool answer;
        CodeSearchOutcome outcome;
        const char* message; // shown or asked, "" for none
        // The bar code of the browser's current row after the search.
        const char* standsOn;
    } cases[] = {
        {"00123", false, false, CodeSearchOutcome::Found, "", "123"},
        {"abc42", false, false, CodeSearchOutcome::Found, "", "42"},
        {"12a3", false, false, CodeSearchOutcome::BadCode, "Bad article Code", "123"},
        {"000", true, false, CodeSearchOutcome::BadCode, "Bad article Code", "123"},
        {"", false, false, CodeSearchOutcome::BadCode, "Bad article Code", "123"},
        {"999", false, true, CodeSearchOutcome::NotFound, "Code 999 not found", "123"},
        {"999", true, false, CodeSearchOutcome::NotInserted, "Insert new record 999 ?", "123"},
        {"0999", true, true, CodeSearchOutcome::Inserted, "Insert new record 999 ?", "999"},
    };
    // Each case rebuilds the fixture, so the 999 inserted by one case is not already there for the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.editMode ? " in edit mode" : " in browse mode"));
        browser.reset();
        table.reset();
        SetUp(); // the table as it was
        ui.answers = {c.answer};
        if (c.editMode) browser->EnterEditMode();
        EXPECT_EQ(browser->SearchByCode(c.text), c.outcome);
        // Infos and questions are checked together, because a case either shows one message or
        // asks one question.
        Texts said = ui.infos;
        said.insert(said.end(), ui.questions.begin(), ui.questions.end());
        EXPECT_EQ(said, c.message[0] ? Texts{c.message} : Texts{});
        EXPECT_EQ(CurrentCode(), c.standsOn);
        EXPECT_EQ(table->FindCode("999").has_value(), c.outcome == CodeSearchOutcome::Inserted);
        // Cleared after each case so that messages and unused answers do not carry into the next
        // one.
        ui = ScriptedOperator{};
    }
}

// In edit mode with a yes answer, code 4 becomes a new blank row: empty name, MAJOR 0, LINK "0".
// In the bar-code order it falls between 123 and 42, so its position is 1.
TEST_F(BrowserFixture, AnInsertedCodeIsAnUnsellableRowInTheEditViewAtItsPlace) {
    browser->EnterEditMode();
    ui.answers = {true};
    ASSERT_EQ(browser->SearchByCode("4"), CodeSearchOutcome::Inserted);
    const uint32_t record = *table->FindCode("4");
    EXPECT_EQ(table->Text(record, NameField), "");
    EXPECT_EQ(table->Number(record, MajorField), 0);
    EXPECT_EQ(table->Text(record, LinkField), "0");
    EXPECT_EQ(Codes(browser->TableRows()), (Texts{"123", "4", "42", "555", "7000", "8001"}));
    EXPECT_EQ(browser->PositionInView(record), 1u);
    // The browse view is not re-run by an insert.
    EXPECT_EQ(browser->QueryRows().size(), 5u);
}

// Index 1 is UPPER(NAME): Apples, Bread, cocoa, Coffee beans, Coffee cups. A code search still
// finds 8001, now third in the view, position 2.
TEST_F(BrowserFixture, ByCodeFindsCodesWhateverIndexOrdersTheEditView) {
    browser->EnterEditMode();
    ASSERT_EQ(browser->IndexNames(), (Texts{"BAR_CODE", "NAME"}));
    browser->ChooseIndex(1);
    EXPECT_EQ(Codes(browser->TableRows()), (Texts{"42", "7000", "8001", "123", "555"}));
    EXPECT_EQ(browser->SearchByCode("8001"), CodeSearchOutcome::Found);
    EXPECT_EQ(CurrentCode(), "8001");
    EXPECT_EQ(browser->PositionInView(*table->FindCode("8001")), 2u);
}

// By price, "cof" matches 123 (1500) and 555 (2400); the first in the view's order wins. By name,
// starting from 42, "COFFEE C" reaches 555.
TEST_F(BrowserFixture, ByNameIsACaseInsensitivePrefixInTheViewsOrder) {
    browser->SelectorsChanged(0, PriceField);
    EXPECT_TRUE(browser->SearchByName("cof"));
    EXPECT_EQ(CurrentCode(), "123"); // 1500 comes before 2400
    browser->SelectorsChanged(0, NameField);
    browser->SetCurrent(*table->FindCode("42"));
    EXPECT_TRUE(browser->SearchByName("COFFEE C"));
    EXPECT_EQ(CurrentCode(), "555");
    // A name that is not found leaves the current row where it was and shows no message.
    EXPECT_FALSE(browser->SearchByName("tea"));
    EXPECT_EQ(CurrentCode(), "555");
    EXPECT_TRUE(ui.infos.empty());
    // The edit view was moved too.
    browser->EnterEditMode();
    EXPECT_EQ(CurrentCode(), "555");
}

// Each switch returns false when the browser is already in that mode; the current row follows by
// its bar code across the switch.
TEST_F(BrowserFixture, TheModesKeepTheBarCodeAcrossTheSwitch) {
    browser->SetCurrent(*table->FindCode("7000"));
    EXPECT_TRUE(browser->EnterEditMode());
    EXPECT_FALSE(browser->EnterEditMode()); // already in edit mode
    EXPECT_EQ(browser->Mode(), BrowseMode::Edit);
    EXPECT_EQ(CurrentCode(), "7000");
    browser->SetCurrent(*table->FindCode("42"));
    EXPECT_TRUE(browser->LeaveEditMode());
    EXPECT_FALSE(browser->LeaveEditMode());
    EXPECT_EQ(browser->Mode(), BrowseMode::Browse);
    EXPECT_EQ(CurrentCode(), "42");
}

// The sale is booked between showing the row and writing the price. Reopening proves that the file
// holds the new price and the sale too: sold 2 plus 1 gives 3, stock 8 minus 1 gives 7.
TEST_F(BrowserFixture, AFieldEditWritesOnlyThatFieldOverASaleBookedMeanwhile) {
    browser->EnterEditMode();
    const uint32_t record = *table->FindCode("123");
    // The grid showed the row, a register sold one, then the operator's
    // price went in.
    ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(record, 1, 1)));
    EXPECT_EQ(browser->SetField(record, PriceField, 1600.0), std::nullopt);
    browser.reset();
    table.reset(); // closes the file; read it from disk again
    table = Open();
    const uint32_t again = *table->FindCode("123");
    EXPECT_EQ(table->Number(again, PriceField), 1600);
    EXPECT_EQ(table->Number(again, SoldQtyField), 3);
    EXPECT_EQ(table->Number(again, StockQtyField), 7);
}

// Both refusals come back as a message; the file's bytes are unchanged, so nothing was written.
TEST_F(BrowserFixture, TheBarCodeAndTheBrowseViewAreNotEdited) {
    const uint32_t record = *table->FindCode("123");
    const std::string before = FileBytes();
    EXPECT_TRUE(browser->SetField(record, PriceField, 1.0).has_value()); // browse mode
    browser->EnterEditMode();
    EXPECT_TRUE(browser->SetField(record, BarCodeField, std::string("9")).has_value());
    EXPECT_EQ(FileBytes(), before);
}

// After the price of 7000 goes to 5000, RowOrder's Place must put the row where a full re-sort
// would, which is last.
TEST_F(BrowserFixture, EditsAndBookingsKeepTheEditViewInOrder) {
    browser->EnterEditMode();
    browser->ChooseIndex(0);
    // Ordered by price, a change of price moves the row.
    RowOrder byPrice(*table, PriceField, false);
    auto rows = byPrice.Sorted();
    const uint32_t bread = *table->FindCode("7000");
    ASSERT_EQ(browser->SetField(bread, PriceField, 5000.0), std::nullopt);
    byPrice.Place(rows, bread);
    EXPECT_EQ(rows, byPrice.Sorted());
    EXPECT_EQ(Codes(rows).back(), "7000");
    // Deleting takes the row out of both views.
    ASSERT_EQ(browser->DeleteRow(bread), std::nullopt);
    EXPECT_EQ(browser->PositionInView(bread), std::nullopt);
    EXPECT_EQ(Codes(browser->TableRows()), (Texts{"123", "42", "555", "8001"}));
    EXPECT_EQ(Codes(browser->QueryRows()), (Texts{"123", "42", "555", "8001"}));
}
