// The ECR type form's parameters: the four counts and what follows them.
#include "edit/EcrTypeEdit.h"

#include "image/EcrModel.h"

#include <gtest/gtest.h>

namespace {

using namespace EcrTypeEdit;

// Starts from the shown form of a default model and swaps in only the four count texts. Every
// other field then commits its own shown value.
EcrTypeEdit::Entry Typed(const char* dep, const char* plu, const char* vat, const char* curr) {
    Entry entry = Shown(EcrModel{}, false);
    entry.depNo = dep;
    entry.pluNo = plu;
    entry.vatNo = vat;
    entry.currNo = curr;
    return entry;
}

TEST(EcrTypeRules, CountsOutsideTheirRangeAreRefusedAndLeaveTheirParameter) {
    struct Case {
        Entry entry;
        std::vector<Field> invalid;
        int32_t deptCount, pluCount;
        uint8_t vatCount;
    };
    // The default counts are what a refused field must leave in its parameter.
    const EcrModel start;
    // Departments take 2 to 16, PLUs 10 to 3500 (9 is refused), VAT 1 to 9, and currencies no more
    // than 4. Each field is checked on its own, so valid fields are stored beside refused ones. A
    // leading space, an exponent or a minus sign is refused.
    const Case cases[] = {
        {Typed("2", "10", "1", "0"), {}, 2, 10, 1},
        {Typed("16", "3500", "9", "0"), {}, 16, 3500, 9},
        {Typed("1", "3500", "9", "0"), {DepNo}, start.DeptCount, 3500, 9},
        {Typed("17", "9", "9", "0"), {DepNo, PluNo}, start.DeptCount, start.PluCount, 9},
        {Typed("8", "3501", "0", "0"), {PluNo, VatNo}, 8, start.PluCount, start.VatCount},
        {Typed("", "100", "10", "9"), {DepNo, VatNo, CurrNo}, start.DeptCount, 100, start.VatCount},
        {Typed(" 8", "1e3", "4", "-1"), {DepNo, PluNo, CurrNo}, start.DeptCount, start.PluCount, 4},
    };
    for (const Case& c : cases) {
        EcrModel model;
        const Outcome outcome = Commit(model, c.entry);
        // The refused fields are listed in form order: departments, PLUs, VAT, currencies.
        EXPECT_EQ(outcome.invalid, c.invalid)
            << c.entry.depNo << "/" << c.entry.pluNo << "/" << c.entry.vatNo;
        EXPECT_EQ(model.DeptCount, c.deptCount) << c.entry.depNo;
        EXPECT_EQ(model.PluCount, c.pluCount) << c.entry.pluNo;
        EXPECT_EQ(model.VatCount, c.vatCount) << c.entry.vatNo;
    }
}

TEST(EcrTypeRules, CurrenciesAndTotalKeyFollowTheCurrencyCount) {
    struct Case {
        const char* currNo;
        bool currencies, totalKeyM;
        int32_t count;
        bool enabled;
        char totalKey;
    };
    // The typed currency count is stored one lower ("2" stores 1). Currencies are enabled only
    // when their box is ticked and at least one is stored. The total key is 'm' when Shown was
    // asked for it or when "4" is typed, and 'X' otherwise.
    const Case cases[] = {
        {"0", true, false, 0, false, 'X'},  {"1", true, false, 0, false, 'X'},
        {"1", true, true, 0, false, 'm'},   {"2", true, false, 1, true, 'X'},
        {"3", false, false, 2, false, 'X'}, {"4", true, false, 3, true, 'm'},
        {"9", true, false, 0, false, 'X'}, // refused: the old count (none) stands
    };
    // Each case starts from a default model, so a refused "9" leaves the default count of none.
    for (const Case& c : cases) {
        EcrModel model;
        Entry entry = Shown(model, c.totalKeyM);
        entry.currNo = c.currNo;
        entry.currencies = c.currencies;
        Commit(model, entry);
        EXPECT_EQ(model.CurrencyCount, c.count) << c.currNo;
        EXPECT_EQ(model.CurrenciesEnabled, c.enabled) << c.currNo;
        EXPECT_EQ(model.TotalKey, c.totalKey) << c.currNo;
    }
}

TEST(EcrTypeRules, LineWidthGivesTheCashierNameWidth) {
    const struct {
        int index, lineLen, nameLen;
    } cases[] = {{0, 15, 12}, {1, 18, 14}, {2, 21, 18}, {3, 24, 20}};
    for (const auto& c : cases) {
        EcrModel model;
        Entry entry = Shown(model, false);
        entry.lineLenIndex = c.index;
        Commit(model, entry);
        EXPECT_EQ(model.LineLen, c.lineLen);
        EXPECT_EQ(model.CashierNameLen, c.nameLen) << c.lineLen;
        EXPECT_EQ(Shown(model, false).lineLenIndex, c.index);
    }
}

TEST(EcrTypeRules, ShowingAndStoringAgainChangesNothing) {
    EcrModel model;
    model.DeptCount = 12;
    model.CurrencyCount = 3;
    model.CurrenciesEnabled = true;
    model.TotalKey = 'm';
    model.LineLen = 18;
    model.CashierNameLen = 14;
    const Entry shown = Shown(model, false);
    // The stored currency count of 3 is shown as "4", one higher, as in the cases above.
    EXPECT_EQ(shown.currNo, "4");
    const Outcome outcome = Commit(model, shown);
    EXPECT_TRUE(outcome.invalid.empty());
    // A round trip through Shown and Commit reports no change. Toggling only the bar code flag is
    // enough to report one.
    EXPECT_FALSE(outcome.changed);
    Entry more = shown;
    more.barCode = !more.barCode;
    EXPECT_TRUE(Commit(model, more).changed);
}

} // namespace
