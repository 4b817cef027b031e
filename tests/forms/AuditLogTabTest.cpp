// The "Log" tab over an audit log written by the audit library: the entries
// newest first, the filter narrowing them, and a chain that does not hold
// named above the table.
#include "WindowFixture.h"

#include "AuditLogModel.h"
#include "AuditLogTab.h"
#include "audit/AuditTrail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

#include <cstdlib>

namespace {

constexpr std::time_t Day = 24 * 60 * 60;
constexpr std::time_t Noon = 1797163200; // 2026-12-13 12:00 UTC

std::string Cell(const AuditLogTab& tab, int row, int column) {
    return tab.Model()->index(row, column).data().toString().toStdString();
}

// Six entries over three days, as the window and vemo write them.
void WriteLog(const TempFolder& folder) {
    std::time_t now = Noon - 2 * Day;
    AuditTrail window(folder.Dir(), "window", [&now] { return now; });
    AuditTrail vemo(folder.Dir(), "vemo", [&now] { return now; });
    window.Record(AuditAction::LoadDatabase, "", "/srv/shop/articles.dbf");
    now += 60;
    window.Record(AuditAction::ArticleEdit, "", "row 4 NAME: Milk -> MILK 1L");
    now = Noon - Day;
    vemo.Record(AuditAction::Release, "2", "port /dev/ttyUSB1 of register 2 let go of for 10 min");
    now += 60;
    window.Record(AuditAction::ArticleEdit, "", "row 7 PRICE: 150 -> 160");
    now = Noon;
    vemo.Record(AuditAction::Zero, "1,2", "total sales report");
    now += 60;
    window.Record(AuditAction::ArticleDelete, "", "row 9 BREAD");
}

class AuditLogTabTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    TempFolder folder;
};

TEST_F(AuditLogTabTest, ShowsEveryEntryNewestFirstAndTheFilterNarrows) {
    WriteLog(folder);
    AuditLogTab tab(folder.File(AuditLog::FileName));
    ASSERT_TRUE(tab.Load());
    EXPECT_FALSE(tab.ChainLine()->property("broken").toBool());
    EXPECT_NE(tab.ChainLine()->text().toStdString().find("6 entries, the chain holds"),
              std::string::npos)
        << tab.ChainLine()->text().toStdString();
    ASSERT_EQ(tab.Model()->rowCount(), 6);
    EXPECT_EQ(Cell(tab, 0, AuditLogModel::Time), AuditEntry::TimeText(Noon + 60));
    EXPECT_EQ(Cell(tab, 0, AuditLogModel::Action), "article-delete");
    EXPECT_EQ(Cell(tab, 0, AuditLogModel::Program), "window");
    EXPECT_EQ(Cell(tab, 0, AuditLogModel::User),
              AuditTrail::CurrentUser() + "@" + AuditTrail::HostName());
    EXPECT_EQ(Cell(tab, 1, AuditLogModel::Ecr), "1,2");
    EXPECT_EQ(Cell(tab, 5, AuditLogModel::Details), "/srv/shop/articles.dbf");
    EXPECT_EQ(tab.Model()->headerData(AuditLogModel::Details, Qt::Horizontal, Qt::DisplayRole),
              "Details");

    // Text, in either case.
    tab.FilterText()->setText("milk");
    ASSERT_EQ(tab.Model()->rowCount(), 1);
    EXPECT_EQ(Cell(tab, 0, AuditLogModel::Details), "row 4 NAME: Milk -> MILK 1L");
    EXPECT_EQ(tab.CountLine()->text().toStdString(), "1 of 6 entries");
    tab.FilterText()->clear();

    // The actions offered are those in the log.
    QComboBox* actions = tab.ActionBox();
    ASSERT_GE(actions->findText("article-edit"), 0);
    EXPECT_LT(actions->findText("restore"), 0);
    actions->setCurrentIndex(actions->findText("article-edit"));
    EXPECT_EQ(tab.Model()->rowCount(), 2);

    // And the day before yesterday only.
    tab.ToEdit()->setDate(QDate(2026, 12, 11));
    tab.ToBox()->setChecked(true);
    ASSERT_EQ(tab.Model()->rowCount(), 1);
    EXPECT_EQ(Cell(tab, 0, AuditLogModel::Details), "row 4 NAME: Milk -> MILK 1L");
    tab.FromEdit()->setDate(QDate(2026, 12, 12));
    tab.FromBox()->setChecked(true);
    EXPECT_EQ(tab.Model()->rowCount(), 0) << "from after to";
    actions->setCurrentIndex(0);
    tab.ToEdit()->setDate(QDate(2026, 12, 13));
    EXPECT_EQ(tab.Model()->rowCount(), 4);

    // A reload keeps the filter and the action chosen.
    actions->setCurrentIndex(actions->findText("zero"));
    // On the day the filter ends, whatever day the test runs on.
    AuditTrail(folder.Dir(), "vemo", [] {
        return Noon + 3600;
    }).Record(AuditAction::Zero, "3", "later");
    ASSERT_TRUE(tab.Load());
    EXPECT_EQ(tab.ActionBox()->currentText().toStdString(), "zero");
    EXPECT_EQ(tab.Model()->rowCount(), 2);
}

TEST_F(AuditLogTabTest, NamesTheFirstEntryThatDoesNotFollowAndStillShowsAll) {
    WriteLog(folder);
    std::string text = folder.Read(AuditLog::FileName);
    const std::string from = "PRICE: 150 -> 160", to = "PRICE: 150 -> 100";
    text.replace(text.find(from), from.size(), to);
    folder.Write(AuditLog::FileName, text);

    AuditLogTab tab(folder.File(AuditLog::FileName));
    ASSERT_TRUE(tab.Load());
    EXPECT_TRUE(tab.ChainLine()->property("broken").toBool());
    const std::string line = tab.ChainLine()->text().toStdString();
    EXPECT_NE(line.find("the chain does not hold: entry 4 (line 4) does not follow: its hash does "
                        "not match its content (changed); the 3 entries before it hold"),
              std::string::npos)
        << line;
    EXPECT_EQ(tab.Model()->rowCount(), 6);
}

// Shown or reloaded, the log is read on a thread of its own; a reload asked
// while it reads reads again afterwards, so the newest entries show.
TEST_F(AuditLogTabTest, ReadsOnAThreadOfItsOwnAndAgainWhenAskedMeanwhile) {
    WriteLog(folder);
    AuditLogTab tab(folder.File(AuditLog::FileName));
    tab.LoadInBackground();
    AuditTrail(folder.Dir(), "vemo").Record(AuditAction::Zero, "3", "later");
    tab.LoadInBackground();
    QElapsedTimer timer;
    timer.start();
    while ((tab.IsReading() || tab.Model()->rowCount() != 7) && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(tab.IsReading());
    ASSERT_EQ(tab.Model()->rowCount(), 7);
    EXPECT_EQ(Cell(tab, 0, AuditLogModel::Details), "later");
    // Closed while it reads: the reading ends first.
    tab.LoadInBackground();
}

TEST_F(AuditLogTabTest, ALogNotYetWrittenIsNoError) {
    AuditLogTab tab(folder.File(AuditLog::FileName));
    EXPECT_TRUE(tab.Load());
    EXPECT_FALSE(tab.ChainLine()->property("broken").toBool());
    EXPECT_EQ(tab.Model()->rowCount(), 0);
}

// The tab of the main window reads the data folder's log when it is shown,
// and again once the log has grown.
TEST_F(WindowFixture, TheLogTabShowsTheDataFoldersAuditLog) {
    WriteLog(folder);
    OpenWindows();
    QTabWidget* tabs = form1->Tabs();
    AuditLogTab* log = form1->AuditLogView();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(tabs->tabText(tabs->indexOf(log)).toStdString(), "Log");
    tabs->setCurrentWidget(log);
    EXPECT_TRUE(PumpUntil([&] { return log->Model()->rowCount() == 6; }));
    tabs->setCurrentIndex(0);
    AuditTrail(folder.Dir(), "window").Record(AuditAction::SaveConfFile, "", "shop.dat");
    tabs->setCurrentWidget(log);
    EXPECT_TRUE(PumpUntil([&] { return log->Model()->rowCount() == 7; }));
}

} // namespace
