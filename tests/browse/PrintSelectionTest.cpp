/*
 * Checks how clicks on the browse grid's column titles choose fields for printing and number them
 * by slot. Each test clicks through PrintSelection::Click with a column index and its field, then
 * reads back the grid titles, the chosen fields, the count, CanPrint and every slot. The cases
 * show the rules: a click on a chosen column un-chooses it and moves the later slots down, a
 * column chosen again goes last, and three chosen fields are the fewest that allow printing.
 * Further tests cover the limit on chosen fields, Clear, and columns or slots out of range.
 */
#include "browse/PrintSelection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The browse grid's columns: the field each one shows.
const std::vector<std::string> BrowseColumns = {"BAR_CODE",  "NAME",      "PRICE",     "SOLD_QTY",
                                                "SOLD_AMT",  "STOCK_QTY", "MIN_STOCK", "MAJOR",
                                                "MAJOR_PLU", "INTERNAL",  "LINK"};

// Finds a field's position by linear search; for a field not in the grid it records a non-fatal
// failure and returns -1, so the rest of the test still runs.
int ColumnOf(const std::string& field) {
    for (std::size_t c = 0; c < BrowseColumns.size(); ++c)
        if (BrowseColumns[c] == field) return static_cast<int>(c);
    ADD_FAILURE() << "no grid column shows " << field;
    return -1;
}

// Every grid title as the tab would show it after the clicks.
std::vector<std::string> Titles(const PrintSelection& selection) {
    std::vector<std::string> titles;
    // Unchosen columns come back as the plain field and chosen ones as the field followed by its
    // slot in brackets, so one vector compare checks every title at once.
    for (std::size_t c = 0; c < BrowseColumns.size(); ++c)
        titles.push_back(selection.Title(static_cast<int>(c), BrowseColumns[c]));
    return titles;
}

std::vector<std::string> Expected(std::vector<std::pair<std::string, std::string>> marked) {
    // Starts from the plain field names and overwrites only the marked columns, so a case lists
    // just the titles that change.
    std::vector<std::string> titles = BrowseColumns;
    for (const auto& [field, title] : marked)
        titles[static_cast<std::size_t>(ColumnOf(field))] = title;
    return titles;
}

// One scenario for the parameterized test; name becomes the test's name, so it must be a valid
// identifier.
struct ClickCase {
    const char* name;
    std::vector<std::string> clicks; // fields whose titles are clicked, in order
    // Pairs of field and the title it should show; columns left out keep their plain name.
    std::vector<std::pair<std::string, std::string>> marked;
    // The fields expected in slots 1, 2, 3 and on, in that order.
    std::vector<std::string> chosen;
    bool canPrint;
};

class TitleClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(TitleClicks, MarkTitlesInSlotOrder) {
    const ClickCase& c = GetParam();
    PrintSelection selection;
    for (const std::string& field : c.clicks)
        EXPECT_TRUE(selection.Click(ColumnOf(field), field)) << field;
    EXPECT_EQ(Titles(selection), Expected(c.marked));
    EXPECT_EQ(selection.ChosenFields(), c.chosen);
    EXPECT_EQ(selection.Count(), static_cast<int>(c.chosen.size()));
    EXPECT_EQ(selection.CanPrint(), c.canPrint);
    // The used slots are 1 to n without gaps; the rest, slot 8 included, free.
    for (int slot = 1; slot <= PrintSelection::SlotCount; ++slot) {
        const PrintSlot& s = selection.Slot(slot);
        if (slot <= selection.Count()) {
            EXPECT_EQ(s.Field, c.chosen[static_cast<std::size_t>(slot - 1)]) << slot;
            EXPECT_EQ(s.Column, ColumnOf(s.Field)) << slot;
            // SlotOfColumn must give back the slot that holds the column, so the two lookups agree
            // in both directions.
            EXPECT_EQ(selection.SlotOfColumn(s.Column), slot);
        } else {
            // A free slot has an empty field and column -1.
            EXPECT_EQ(s.Field, "") << slot;
            EXPECT_EQ(s.Column, -1) << slot;
        }
    }
}

// In UnchoosingMovesLaterSlotsDown, NAME, PRICE and STOCK_QTY take slots 1 to 3; the fourth click
// un-chooses PRICE, STOCK_QTY moves from slot 3 to 2, and with two left printing is off again. In
// ChosenAgainGoesLast, NAME leaves slot 1 and returns in slot 3 behind PRICE and STOCK_QTY.
INSTANTIATE_TEST_SUITE_P(
    PrintSelection, TitleClicks,
    ::testing::Values(
        ClickCase{"NothingChosen", {}, {}, {}, false},
        ClickCase{"TwoAreTooFew",
                  {"NAME", "PRICE"},
                  {{"NAME", "NAME (1)"}, {"PRICE", "PRICE (2)"}},
                  {"NAME", "PRICE"},
                  false},
        ClickCase{"ThreeEnablePrinting",
                  {"NAME", "PRICE", "STOCK_QTY"},
                  {{"NAME", "NAME (1)"}, {"PRICE", "PRICE (2)"}, {"STOCK_QTY", "STOCK_QTY (3)"}},
                  {"NAME", "PRICE", "STOCK_QTY"},
                  true},
        ClickCase{"UnchoosingMovesLaterSlotsDown",
                  {"NAME", "PRICE", "STOCK_QTY", "PRICE"},
                  {{"NAME", "NAME (1)"}, {"STOCK_QTY", "STOCK_QTY (2)"}},
                  {"NAME", "STOCK_QTY"},
                  false},
        ClickCase{"BarCodeColumnRenumberedLikeAnyOther",
                  {"NAME", "BAR_CODE", "NAME"},
                  {{"BAR_CODE", "BAR_CODE (1)"}},
                  {"BAR_CODE"},
                  false},
        ClickCase{"UnchoosingTheLastSlot",
                  {"PRICE", "NAME", "LINK", "MAJOR", "MAJOR"},
                  {{"PRICE", "PRICE (1)"}, {"NAME", "NAME (2)"}, {"LINK", "LINK (3)"}},
                  {"PRICE", "NAME", "LINK"},
                  true},
        ClickCase{"ChosenAgainGoesLast",
                  {"NAME", "PRICE", "STOCK_QTY", "NAME", "NAME"},
                  {{"PRICE", "PRICE (1)"}, {"STOCK_QTY", "STOCK_QTY (2)"}, {"NAME", "NAME (3)"}},
                  {"PRICE", "STOCK_QTY", "NAME"},
                  true}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

TEST(PrintSelection, AnEighthClickChangesNothing) {
    PrintSelection selection;
    // Chooses columns 0 to MostChosen - 1, filling every slot a click can take.
    for (int column = 0; column < PrintSelection::MostChosen; ++column)
        ASSERT_TRUE(selection.Click(column, BrowseColumns[static_cast<std::size_t>(column)]));
    const std::vector<std::string> before = selection.ChosenFields();
    // A click past the limit returns false and leaves the chosen fields, the column's title and
    // the last slot as they were.
    EXPECT_FALSE(selection.Click(8, "MAJOR_PLU"));
    EXPECT_EQ(selection.ChosenFields(), before);
    EXPECT_EQ(selection.SlotOfColumn(8), 0);
    EXPECT_EQ(selection.Title(8, "MAJOR_PLU"), "MAJOR_PLU");
    EXPECT_EQ(selection.Slot(PrintSelection::SlotCount).Column, -1);
    // Un-choosing one makes room again.
    EXPECT_TRUE(selection.Click(0, "BAR_CODE"));
    EXPECT_TRUE(selection.Click(8, "MAJOR_PLU"));
    EXPECT_EQ(selection.Title(8, "MAJOR_PLU"), "MAJOR_PLU (7)");
    EXPECT_EQ(selection.Title(1, "NAME"), "NAME (1)");
}

TEST(PrintSelection, ClearFreesEverySlot) {
    PrintSelection selection;
    for (const char* field : {"NAME", "PRICE", "STOCK_QTY", "LINK"})
        selection.Click(ColumnOf(field), field);
    ASSERT_TRUE(selection.CanPrint());
    // Clear empties all slots at once, without un-choosing clicks.
    selection.Clear();
    EXPECT_EQ(selection.Count(), 0);
    EXPECT_FALSE(selection.CanPrint());
    EXPECT_TRUE(selection.ChosenFields().empty());
    EXPECT_EQ(Titles(selection), BrowseColumns);
    for (int slot = 1; slot <= PrintSelection::SlotCount; ++slot)
        EXPECT_EQ(selection.Slot(slot).Column, -1) << slot;
    // Chosen again, the numbering starts over.
    selection.Click(ColumnOf("LINK"), "LINK");
    EXPECT_EQ(selection.Title(ColumnOf("LINK"), "LINK"), "LINK (1)");
}

TEST(PrintSelection, ClickOutsideTheGridOrSlotOutOfRange) {
    PrintSelection selection;
    // Column -1 is outside the grid, so the click is refused and nothing is chosen; slots 0 and 9
    // read as free slots with column -1.
    EXPECT_FALSE(selection.Click(-1, "NAME"));
    EXPECT_EQ(selection.Count(), 0);
    EXPECT_EQ(selection.SlotOfColumn(-1), 0);
    EXPECT_EQ(selection.Slot(0).Column, -1);
    EXPECT_EQ(selection.Slot(9).Column, -1);
}

} // namespace
