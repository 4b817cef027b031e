// The History tab over a history file of a few days, offscreen.
#include "HistoryTab.h"
#include "HistoryCharts.h"
#include "PdfText.h"
#include "TForm1.h"
#include "TempFolder.h"
#include "WindowFixture.h"
#include "history/HistoryOutput.h"
#include "history/HistoryStore.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Tests of the History tab over a temporary history file of three closings, on the 11th to the
// 13th of December 2026 at 20:00 local time, each with registers 1 and 2 and a net total of 1000 ×
// register × day. The tab gets an opener that opens the file read-only each time it asks. A test
// sets kind, grouping and dates through the tab's widgets, calls Ask, and then reads the grid, the
// message label, the charts, the register menu or the saved files. ChartPixels counts pixels of
// given colours in an offscreen drawing of the answer. The second fixture checks the tab the main
// window holds over the data folder's history file.
class HistoryTabTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Written under the name "shop-1", which the CSV rows later carry first.
        auto opened = HistoryStore::Open(Path(), HistoryStore::Mode::Write, "shop-1");
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HistoryStore>>(opened));
        auto& store = *std::get<std::unique_ptr<HistoryStore>>(opened);
        // tm_year counts from 1900 and tm_mon from 0, so these are December 2026 days; tm_isdst -1
        // lets mktime decide daylight saving.
        for (int day = 11; day <= 13; ++day) {
            ArchivedReport report;
            std::tm local{};
            local.tm_year = 126;
            local.tm_mon = 11;
            local.tm_mday = day;
            local.tm_hour = 20;
            local.tm_isdst = -1;
            report.Time = std::mktime(&local);
            for (int ecr : {1, 2}) {
                EcrFigures figures;
                figures.Ecr = ecr;
                SalesTotals totals;
                // The grid shows this with two decimals, one hundredth of the stored amount:
                // register 2 on the 11th stores 22000 and shows 220.00.
                totals.NetTotal = 1000.0 * ecr * day;
                figures.Totals = totals;
                report.Registers.push_back(figures);
            }
            report.Text = "report\r\n";
            // ArchiveClosing yields the closing numbers when it succeeds and another alternative
            // when it fails.
            ASSERT_TRUE(
                std::holds_alternative<std::vector<ClosingNumber>>(store.ArchiveClosing(report)));
        }
    }

    std::string Path() const { return folder.File("history.sqlite"); }

    HistoryTab::Opener Opener() const {
        // Each call opens the file again read-only; a FileError becomes its description, which the
        // tab shows after "No history: ", and a store is handed over as a HistorySource.
        return [path = Path()]() -> std::variant<std::unique_ptr<HistorySource>, std::string> {
            auto opened = HistoryStore::Open(path, HistoryStore::Mode::Read);
            if (auto* error = std::get_if<FileError>(&opened)) return error->Describe();
            return std::unique_ptr<HistorySource>(
                std::move(std::get<std::unique_ptr<HistoryStore>>(opened)));
        };
    }

    // Combo entries are found by their item data, the enum value cast to int; the whole of
    // December holds all three closings.
    static void AskFor(HistoryTab& tab, HistoryKind kind, HistoryGrouping by) {
        tab.KindBox()->setCurrentIndex(tab.KindBox()->findData(static_cast<int>(kind)));
        tab.ByBox()->setCurrentIndex(tab.ByBox()->findData(static_cast<int>(by)));
        tab.FromEdit()->setDate(QDate(2026, 12, 1));
        tab.ToEdit()->setDate(QDate(2026, 12, 31));
    }

    TempFolder folder;
};

// Pixels of the given colours in a drawing of the charts: by default the
// bars' and the trend's.
int ChartPixels(const HistoryTable& table,
                std::vector<QColor> colours = {QColor(70, 110, 170), QColor(200, 90, 40)}) {
    // A white canvas, so only the charts add colour; only exact colour matches count, and blended
    // pixels at the edges are left out.
    QImage image(600, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawHistoryCharts(painter, QRectF(0, 0, 600, 300), table);
    painter.end();
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::find(colours.begin(), colours.end(), c) != colours.end()) ++coloured;
        }
    return coloured;
}

TEST_F(HistoryTabTest, ShowsTheAnswerInItsTableAndCharts) {
    HistoryTab tab(Opener());
    AskFor(tab, HistoryKind::Totals, HistoryGrouping::Day);
    // When Ask fails, the message label holds the reason, streamed as the failure text.
    ASSERT_TRUE(tab.Ask()) << tab.Message()->text().toStdString();
    ASSERT_EQ(tab.Grid()->rowCount(), 3);
    EXPECT_EQ(tab.Grid()->horizontalHeaderItem(4)->text(), "net");
    EXPECT_EQ(tab.Grid()->item(0, 2)->text(), "2026-12-11");
    EXPECT_EQ(tab.Grid()->item(2, 4)->text(), "390.00"); // (1 + 2) x 1000 x 13, 2 decimals
    // The charts follow the net column.
    EXPECT_EQ(ChartedColumn(tab.Answer()), 4);
    EXPECT_GT(ChartPixels(tab.Answer()), 500);
    tab.resize(900, 700);
    // Grabbing after a resize renders the chart widget; only a non-empty picture is checked.
    const QImage shown = tab.Charts()->grab().toImage();
    EXPECT_FALSE(shown.isNull());
}

// As a new user finds it: an answer as soon as the tab is first shown, a
// register column that says "all" where all registers are summed, and codes
// in columns wide enough to read them whole.
TEST_F(HistoryTabTest, AnswersAtOnceSaysAllAndShowsCodesWhole) {
    {
        // A PLU closing on the 12th at 21:00 is added to the fixture's file before the tab is
        // made.
        auto opened = HistoryStore::Open(Path(), HistoryStore::Mode::Write);
        auto& store = *std::get<std::unique_ptr<HistoryStore>>(opened);
        ArchivedReport report;
        report.Kind = ReportKind::Plu;
        std::tm local{};
        local.tm_year = 126;
        local.tm_mon = 11;
        local.tm_mday = 12;
        local.tm_hour = 21;
        local.tm_isdst = -1;
        report.Time = std::mktime(&local);
        EcrFigures figures;
        figures.Ecr = 1;
        figures.Plus = {{1, "8001234567890", "MUESLI", 1, 2, 500}};
        report.Registers.push_back(figures);
        ASSERT_TRUE(
            std::holds_alternative<std::vector<ClosingNumber>>(store.ArchiveClosing(report)));
    }
    HistoryTab tab(Opener());
    // A tab that has not been shown yet has asked nothing; showing it answers at once with totals.
    EXPECT_EQ(tab.Grid()->columnCount(), 0);
    tab.show();
    EXPECT_TRUE(tab.Message()->text().startsWith("totals from "))
        << tab.Message()->text().toStdString();
    EXPECT_GT(tab.Grid()->columnCount(), 0);

    // The whole grouping sums the registers, so the register column says "all".
    AskFor(tab, HistoryKind::Plu, HistoryGrouping::Whole);
    ASSERT_TRUE(tab.Ask()) << tab.Message()->text().toStdString();
    ASSERT_EQ(tab.Grid()->rowCount(), 1);
    EXPECT_EQ(tab.Grid()->horizontalHeaderItem(1)->text(), "ecr");
    EXPECT_EQ(tab.Grid()->item(0, 1)->text(), "all");
    ASSERT_EQ(tab.Grid()->horizontalHeaderItem(4)->text(), "code");
    const QTableWidgetItem* code = tab.Grid()->item(0, 4);
    EXPECT_EQ(code->text(), "8001234567890");
    // The column is at least as wide as the code's drawn text, so the code is shown whole.
    EXPECT_GE(tab.Grid()->columnWidth(4),
              tab.Grid()->fontMetrics().horizontalAdvance(code->text()));
}

TEST_F(HistoryTabTest, SavesWhatItShowsAsCsvAndPdf) {
    HistoryTab tab(Opener());
    AskFor(tab, HistoryKind::Totals, HistoryGrouping::Month);
    ASSERT_TRUE(tab.Ask());
    // SaveCsv and SavePdf give a false value on success.
    ASSERT_FALSE(tab.SaveCsv(folder.File("month.csv")));
    EXPECT_EQ(folder.Read("month.csv"), HistoryCsv(tab.Answer()));
    // The month row: store name, an empty register field, then the month.
    EXPECT_NE(folder.Read("month.csv").find("shop-1,,2026-12,"), std::string::npos);
    if (PdfToolsMissing()) GTEST_SKIP() << "poppler-utils are not installed";
    ASSERT_FALSE(tab.SavePdf(folder.File("month.pdf")));
    EXPECT_EQ(PdfPageCount(QString::fromStdString(folder.File("month.pdf"))), 1);
    const QString text = PdfPageTexts(QString::fromStdString(folder.File("month.pdf"))).join("\n");
    EXPECT_TRUE(text.contains("2026-12")) << text.toStdString();
    EXPECT_TRUE(text.contains("1080.00")) << text.toStdString(); // 3000 x (11 + 12 + 13)
}

// The column of the header named `name`, or -1.
int ColumnNamed(QTableWidget* grid, const QString& name) {
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->horizontalHeaderItem(c)->text() == name) return c;
    return -1;
}

TEST_F(HistoryTabTest, ComparesWithThePeriodBeforeInTheTableAndTheTrend) {
    // The colour of the previous period's trend.
    const QColor previous(120, 160, 90);
    HistoryTab tab(Opener());
    AskFor(tab, HistoryKind::Totals, HistoryGrouping::Day);
    ASSERT_TRUE(tab.Ask());
    // Without the compare box there is no previous column and no pixel of that colour.
    EXPECT_EQ(ColumnNamed(tab.Grid(), "prev_net"), -1);
    EXPECT_EQ(ChartPixels(tab.Answer(), {previous}), 0);

    // The box takes effect only on the next Ask.
    tab.CompareBox()->setChecked(true);
    ASSERT_TRUE(tab.Ask()) << tab.Message()->text().toStdString();
    const int prevNet = ColumnNamed(tab.Grid(), "prev_net");
    const int change = ColumnNamed(tab.Grid(), "change_net_pct");
    ASSERT_GE(prevNet, 0);
    ASSERT_GE(change, 0);
    // The 11th to the 13th, and the 14th that only the day before has.
    ASSERT_EQ(tab.Grid()->rowCount(), 4);
    EXPECT_EQ(tab.Grid()->item(1, 2)->text(), "2026-12-12");
    EXPECT_EQ(tab.Grid()->item(1, 4)->text(), "360.00");
    // The 12th compared with the 11th: 360.00 against 330.00 (3 × 1000 × 11) is a 9.09 % change,
    // shown as 9.1.
    EXPECT_EQ(tab.Grid()->item(1, prevNet)->text(), "330.00");
    EXPECT_EQ(tab.Grid()->item(1, change)->text(), "9.1");
    // The 14th has no closing, so its own net is empty; only its previous column has a value.
    EXPECT_EQ(tab.Grid()->item(3, 4)->text(), "");
    EXPECT_GT(ChartPixels(tab.Answer(), {previous}), 20);
    EXPECT_EQ(ChartedColumn(tab.Answer()), 4);

    // The closings have no period before: the box does not apply to them.
    tab.KindBox()->setCurrentIndex(
        tab.KindBox()->findData(static_cast<int>(HistoryKind::Closings)));
    // The box is disabled as soon as the kind changes, before any Ask.
    EXPECT_FALSE(tab.CompareBox()->isEnabled());
    ASSERT_TRUE(tab.Ask()) << tab.Message()->text().toStdString();
    // One closing row per register per day: 3 days × 2 registers.
    EXPECT_EQ(tab.Grid()->rowCount(), 6);
}

// The register menu entry whose data is the register number; 0 is "All registers", and nullptr is
// returned when there is none.
QAction* Entry(HistoryTab& tab, int ecr) {
    for (QAction* action : tab.RegisterMenu()->actions())
        if (action->data().toInt() == ecr) return action;
    return nullptr;
}

TEST_F(HistoryTabTest, PicksOfTheRegistersTheHistoryHolds) {
    HistoryTab tab(Opener());
    // The menu is filled from the registers the history holds, with "All registers" checked first.
    tab.FindRegisters();
    QStringList entries;
    for (QAction* action : tab.RegisterMenu()->actions())
        entries << action->text() + (action->isChecked() ? "*" : "");
    EXPECT_EQ(entries, (QStringList{"All registers*", "ECR 1", "ECR 2"}));
    AskFor(tab, HistoryKind::Totals, HistoryGrouping::Day);

    // Picking a register takes off "All registers", and the button shows the picks.
    Entry(tab, 2)->setChecked(true);
    EXPECT_FALSE(Entry(tab, 0)->isChecked());
    EXPECT_EQ(tab.RegisterButton()->text(), "ECR 2");
    ASSERT_TRUE(tab.Ask());
    ASSERT_EQ(tab.Grid()->rowCount(), 3);
    EXPECT_EQ(tab.Grid()->item(0, 1)->text(), "2");
    EXPECT_EQ(tab.Grid()->item(0, 4)->text(), "220.00"); // 2 x 1000 x 11

    // A second pick adds to the first: one row per register per day, 6 in all.
    Entry(tab, 1)->setChecked(true);
    ASSERT_TRUE(tab.Ask());
    EXPECT_EQ(tab.Grid()->rowCount(), 6);
    EXPECT_EQ(tab.RegisterButton()->text(), "ECR 1, 2");
    // Asking reads the registers again and keeps the picks.
    EXPECT_TRUE(Entry(tab, 1)->isChecked());
    EXPECT_TRUE(Entry(tab, 2)->isChecked());

    // All registers again: the shop, one row a day.
    Entry(tab, 0)->setChecked(true);
    EXPECT_FALSE(Entry(tab, 1)->isChecked());
    EXPECT_FALSE(Entry(tab, 2)->isChecked());
    ASSERT_TRUE(tab.Ask());
    ASSERT_EQ(tab.Grid()->rowCount(), 3);
    EXPECT_EQ(tab.Grid()->item(0, 1)->text(), "all");
    EXPECT_EQ(tab.RegisterButton()->text(), "All registers");
    // Taking the last one off is all registers too.
    Entry(tab, 1)->setChecked(true);
    // With nothing picked, "All registers" is checked again.
    Entry(tab, 1)->setChecked(false);
    EXPECT_TRUE(Entry(tab, 0)->isChecked());
}

TEST_F(HistoryTabTest, SaysWhyThereIsNoAnswer) {
    // An opener that always fails with this text, so every Ask fails with it.
    HistoryTab tab([]() -> std::variant<std::unique_ptr<HistorySource>, std::string> {
        return std::string("/srv/shop/history.sqlite: damaged");
    });
    AskFor(tab, HistoryKind::Totals, HistoryGrouping::Day);
    EXPECT_FALSE(tab.Ask());
    EXPECT_EQ(tab.Message()->text(), "No history: /srv/shop/history.sqlite: damaged");
    EXPECT_EQ(tab.Grid()->rowCount(), 0);
    // With the first day after the last, Ask reports the date order instead of the opener's error.
    tab.FromEdit()->setDate(QDate(2026, 12, 31));
    tab.ToEdit()->setDate(QDate(2026, 12, 1));
    EXPECT_FALSE(tab.Ask());
    EXPECT_EQ(tab.Message()->text(), "The first day is after the last.");
}

} // namespace

namespace {

// The window fixture as it is, for the tab the main window holds.
class HistoryInTheWindow : public WindowFixture {};

TEST_F(HistoryInTheWindow, TheWindowsHistoryTabReadsTheDataFoldersHistory) {
    OpenWindows();
    ASSERT_TRUE(form1->History());
    const int index = form1->Tabs()->indexOf(form1->History());
    ASSERT_GE(index, 0);
    EXPECT_EQ(form1->Tabs()->tabText(index), "History");
    HistoryTab& tab = *form1->History();
    tab.FromEdit()->setDate(QDate(2026, 12, 1));
    tab.ToEdit()->setDate(QDate(2026, 12, 31));
    // Before the station has kept any history.
    EXPECT_FALSE(tab.Ask());
    EXPECT_TRUE(tab.Message()->text().contains("no history has been kept yet"))
        << tab.Message()->text().toStdString();
    EXPECT_FALSE(folder.Exists("history.sqlite"));
    {
        // A closing for register 3, written under the name "shop" into the file the window's tab
        // reads.
        auto opened =
            HistoryStore::Open(folder.File("history.sqlite"), HistoryStore::Mode::Write, "shop");
        ArchivedReport report;
        report.Time = 1797000000; // 2026-12-11
        EcrFigures figures;
        figures.Ecr = 3;
        figures.Totals = SalesTotals{};
        report.Registers.push_back(figures);
        ASSERT_TRUE(std::holds_alternative<std::vector<ClosingNumber>>(
            std::get<std::unique_ptr<HistoryStore>>(opened)->ArchiveClosing(report)));
    }
    // The closings kind, which gives one row for the single closing of register 3.
    tab.KindBox()->setCurrentIndex(
        tab.KindBox()->findData(static_cast<int>(HistoryKind::Closings)));
    ASSERT_TRUE(tab.Ask()) << tab.Message()->text().toStdString();
    ASSERT_EQ(tab.Grid()->rowCount(), 1);
    EXPECT_EQ(tab.Grid()->item(0, 1)->text(), "3");
}

} // namespace
