// The main window's menus: what each item asks of the station, and the
// tender items that come and go with the model's currencies.
#include "WindowFixture.h"

#include "DumpBytes.h"
#include "SampleImage.h"
#include "files/DataFileWriter.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>

namespace {

class WindowMenus : public WindowFixture {
  protected:
    // The three tender items: Edit Conf Data, Get Data and Configure.
    static constexpr const char* kTenderItems[] = {"Tenders1", "Tender1", "Tender2"};

    void ExpectTenderItemsShown(bool shown) {
        for (const char* name : kTenderItems)
            EXPECT_EQ(form1->Action(name)->isVisible(), shown) << name;
    }

    // File > Load Conf File, answering the file dialog and the overwrite question.
    void LoadDataFile(const std::string& name, bool currencies) {
        auto image = SampleImage();
        image->PluInUse = 20;
        image->Model.CurrenciesEnabled = currencies;
        folder.Write(name, FormatDataFile(*image));
        ui.answers = {true};
        ui.WillChoose(folder.File(name));
        form1->Action("LoadConfFile")->trigger();
        ui.answers.clear();
        ASSERT_TRUE(ui.fileAnswers.empty()) << "the file dialog was not asked";
        ASSERT_EQ(station->image().Model.CurrenciesEnabled, currencies) << name;
    }
};

TEST_F(WindowMenus, ItemsAskForTheirCommands) {
    OpenWindows();
    BringOnline(2);
    struct Case {
        const char* item;
        int command;
        bool write;
    };
    const Case cases[] = {
        {"AllData2", 7007, false},  {"PLU3", 7002, false},        {"Departments3", 7003, false},
        {"Cashiers3", 7004, false}, {"Messages3", 7005, false},   {"VATandOptions1", 7006, false},
        {"AllData3", 4009, true},   {"Header4", 4001, true},      {"PLU4", 4006, true},
        {"PluPrices1", 4012, true}, {"Departments4", 4005, true}, {"Cashiers4", 4004, true},
        {"Messages4", 4002, true},  {"VAT2", 4003, true},         {"Options2", 4007, true},
    };
    for (const Case& c : cases) {
        ui.infos.clear();
        form1->Action(c.item)->trigger();
        EXPECT_EQ(station->NextCommand(), c.command) << c.item;
        ASSERT_TRUE(ecrSel->isVisible()) << c.item;
        EXPECT_EQ(ecrSel->CheckBox(2)->isVisibleTo(ecrSel.get()), c.write) << c.item;
        // Only a write warns about the registers' totals.
        EXPECT_EQ(ui.infos.size(), c.write ? 1u : 0u) << c.item;
        ecrSel->CancelButton()->click();
        EXPECT_FALSE(station->CommandPending()) << c.item;
        EXPECT_EQ(station->NextCommand(), 0) << c.item;
    }
}

TEST_F(WindowMenus, WithoutAnArticleTableOnlyLoadDatabaseIsOffered) {
    OpenWindows();
    EXPECT_TRUE(form1->Action("LoadDatabase")->isVisible());
    EXPECT_TRUE(form1->Action("LoadDatabase")->isEnabled());
    for (const char* name : {"Print1", "EditDataBase1"}) {
        ASSERT_NE(form1->Action(name), nullptr) << name;
        EXPECT_FALSE(form1->Action(name)->isVisible()) << name;
    }
    // The Reports menu itself follows the transfer state.
    EXPECT_TRUE(form1->Action("Reports1")->isEnabled());
    EXPECT_TRUE(form1->Action("Exit1")->isEnabled());
}

TEST_F(WindowMenus, TenderItemsFollowTheCurrenciesOfALoadedFile) {
    OpenWindows();
    ExpectTenderItemsShown(false);

    LoadDataFile("tenders.dat", true);
    ExpectTenderItemsShown(true);
    // Reading, programming and editing the tenders can be chosen.
    EXPECT_TRUE(form1->Action("Tender1")->isEnabled());
    EXPECT_TRUE(form1->Action("Tender2")->isEnabled());
    EXPECT_TRUE(form1->Action("Tenders1")->isEnabled());
    BringOnline(1);
    form1->Action("Tender1")->trigger();
    EXPECT_EQ(station->NextCommand(), 7008);
    ecrSel->CancelButton()->click();

    LoadDataFile("plain.dat", false);
    ExpectTenderItemsShown(false);
}

TEST_F(WindowMenus, TenderItemsFollowTheCurrenciesOfATypeRead) {
    OpenWindows();
    ExpectTenderItemsShown(false);
    // The first sign-on of a run reads the register's type.
    Deliver(1, "!TILL         05-0B   ");
    while (station->Context(1).requestsTotal != 0)
        Ready(1);
    Dump(1, std::string(700, '\0'));
    std::string type(40, '\0');
    type[2] = 9;
    type[22] = 0x40; // the tender table in use
    type[27] = 12;
    PutInt(type, 28, 3500, 2);
    type[31] = 7;
    type[32] = 14;
    type[33] = 4; // three currencies
    Dump(1, type);
    Dump(1, std::string(300, '\0'));
    ASSERT_FALSE(station->DumpActive());
    ASSERT_TRUE(station->image().Model.CurrenciesEnabled);
    form1->Refresh();
    ExpectTenderItemsShown(true);
}

} // namespace
