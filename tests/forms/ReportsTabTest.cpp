/*
 * Checks the Reports tab's Save and Zeroize buttons through a departments report, the hourly
 * chart's bar geometry, and the PDF a report saves, read back with poppler's pdftotext and
 * pdfinfo. The window tests drive a report through the station. The menu action, password and
 * confirmation queue the dump, Ready answers the register's requests, Dump supplies its data, and
 * Refresh shows the result. Save must succeed before Zeroize is offered, and zeroing turns both
 * buttons off. The PDF tests are skipped where the poppler tools are absent.
 */
#include "WindowFixture.h"

#include "HourlyChart.h"
#include "ReportPages.h"
#include "ReportsTab.h"
#include "common/CaptionIndex.h"
#include "reports/ReportFile.h"

#include <QAction>
#include <QFontDatabase>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class ReportsWindow : public WindowFixture {
  protected:
    ReportsTab* tab() { return form1->Reports(); }
    // Checks both button states together; `when` names the stage in a failure message.
    void Buttons(bool save, bool zero, const char* when) {
        EXPECT_EQ(tab()->SaveRep()->isEnabled(), save) << when;
        EXPECT_EQ(tab()->ZeroEcr()->isEnabled(), zero) << when;
    }
    // "Departments" from the menu, register 1 chosen, its dump answered.
    void DepartmentsReport() {
        // Four departments, so the dump below carries four records.
        station->image().Model.DeptCount = 4;
        form1->Action("send31")->trigger();
        station->selection().EnterPassword("0");
        station->ConfirmSelection();
        // This first dispatch starts the dump; the second, after the data arrives, turns it into
        // the current report.
        station->DispatchCommand();
        ASSERT_TRUE(station->DumpActive());
        while (station->Context(1).requestsTotal != 0)
            Ready(1);
        // 4 × 32 zero bytes, one record for each of the four departments.
        Dump(1, std::string(4 * 32, '\0'));
        station->DispatchCommand();
        form1->Refresh();
    }
};

// Once the report is shown, Save is on and Zeroize is off, the pane holds exactly the report's
// lines, and a departments report shows no chart. Saving "day" writes day.txt in text form and
// swaps the two buttons. Zeroize then sends "K502=K" to register 1 and turns both buttons off.
TEST_F(ReportsWindow, ButtonsFollowReportSaveAndZeroize) {
    OpenWindows();
    BringOnline(1);
    form1->Refresh();
    EXPECT_TRUE(form1->Action("send11")->isEnabled());
    Buttons(false, false, "at start");
    EXPECT_EQ(tab()->ZeroEcr()->text(), "Zeroize");

    DepartmentsReport();
    ASSERT_TRUE(station->reports().current.has_value());
    Buttons(true, false, "after the report");
    EXPECT_EQ(form1->Tabs()->currentWidget(), tab());
    const Report& report = *station->reports().current;
    EXPECT_EQ(tab()->ReportWin()->toPlainText().split('\n').size(),
              static_cast<int>(report.Lines.size()));
    EXPECT_EQ(tab()->ReportWin()->toPlainText().split('\n').front().toStdString(),
              report.Lines.front());
    EXPECT_FALSE(tab()->Chart()->isVisibleTo(tab()));

    ui.WillChoose(folder.File("day"));
    tab()->SaveRep()->click();
    EXPECT_EQ(folder.Read("day.txt"), ReportFileBytes(report, ReportFileForm::Text));
    Buttons(false, true, "after saving");

    tab()->ZeroEcr()->click();
    Buttons(false, false, "after zeroing");
    EXPECT_EQ(station->Context(1).outMsg, "K502=K");
}

// The path is in a folder that does not exist. The single message names it, Save stays on for
// another try, and Zeroize stays off.
TEST_F(ReportsWindow, AFailedSaveIsToldAndKeepsZeroizeOff) {
    OpenWindows();
    BringOnline(1);
    DepartmentsReport();
    ui.WillChoose(folder.File("missing/day.txt"));
    tab()->SaveRep()->click();
    ASSERT_EQ(ui.infos.size(), 1U);
    EXPECT_NE(ui.infos.front().find("missing/day.txt"), std::string::npos) << ui.infos.front();
    Buttons(true, false, "after the failed save");
}

// The CSV's expected start is empty, so for that file only its existence is checked; the PDF must
// begin with %PDF. TearDown ends each round so that the next can start from OpenWindows.
TEST_F(ReportsWindow, SavedAsPdfOrCsvEnablesZeroize) {
    for (const auto& [name, start] :
         {std::pair{"day.pdf", std::string("%PDF")}, {"day.csv", std::string("")}}) {
        OpenWindows();
        BringOnline(1);
        DepartmentsReport();
        ui.WillChoose(folder.File(name));
        tab()->SaveRep()->click();
        ASSERT_TRUE(folder.Exists(name)) << name;
        EXPECT_EQ(folder.Read(name).substr(0, start.size()), start) << name;
        Buttons(false, true, name);
        TearDown();
    }
}

// Amounts are (hour mod 12) × 1000, so hours 11 and 23 are the tallest and hour 5 stands 5/11 as
// high. All bars share one bottom, neighbours do not touch, and every bar fits the 480-pixel
// width.
TEST(HourlyChart, TwentyFourBarsInProportionToTheAmounts) {
    HourlySales sales;
    for (std::size_t hour = 0; hour < 24; ++hour) {
        sales.Amount[hour] = static_cast<double>(hour % 12) * 1000.0;
        sales.Receipts[hour] = static_cast<double>(hour);
    }
    HourlyChartWidget chart;
    chart.resize(480, 200);
    chart.SetSales(sales);
    const HourlyBars bars = chart.Bars();
    const double tallest = bars[11].height();
    ASSERT_GT(tallest, 100.0);
    for (std::size_t hour = 0; hour < 24; ++hour) {
        EXPECT_NEAR(bars[hour].height(), tallest * static_cast<double>(hour % 12) / 11.0, 0.01)
            << hour;
        EXPECT_DOUBLE_EQ(bars[hour].bottom(), bars[0].bottom()) << hour;
        if (hour > 0) {
            EXPECT_GT(bars[hour].left(), bars[hour - 1].right()) << hour;
        }
    }
    EXPECT_LE(bars[23].right(), 480.0);
    EXPECT_FALSE(chart.isHidden());
}

// The chart under a totals report says what its bars and figures are, on
// the saved page as on the screen (one drawing serves both).
TEST(ReportPdf, TheHourlyChartSaysWhatItShows) {
    // The legend must appear in the PDF's text; simplified() evens out the spacing on both sides.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (Debian poppler-utils) is not installed";
    Report report;
    report.Title = "T O T A L   S A L E S";
    report.Lines = {"   T O T A L   S A L E S", "   CASH          125.00"};
    HourlySales hourly;
    hourly.Receipts[9] = 3;
    hourly.Amount[9] = 12500;
    report.Hourly = hourly;
    TempFolder folder;
    folder.Write(
        "t.pdf",
        ReportPdf(report, QFontDatabase::systemFont(QFontDatabase::FixedFont)).toStdString());
    QProcess text;
    text.start("pdftotext", {QString::fromStdString(folder.File("t.pdf")), "-"});
    ASSERT_TRUE(text.waitForFinished(10000));
    const QString all = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    EXPECT_TRUE(all.contains(QString(HourlyChartLegend).simplified())) << all.toStdString();
}

// The PDF read back with poppler's tools: as many pages as numbered, every
// line of the report once, in order.
TEST(ReportPdf, PagesAndTextReadBack) {
    // Two hundred lines must spill onto at least two pages.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||
        QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "pdftotext/pdfinfo (Debian poppler-utils) are not installed";
    Report report;
    report.Title = "P L U   R E P O R T";
    report.Lines.push_back("      P L U   R E P O R T   12/12/2026   10:00:00");
    // The numbers 1001 to 1200 all have the same width, so no line's text is contained in
    // another's and count() finds exactly one of each.
    for (int n = 1; n <= 200; ++n)
        report.Lines.push_back("line " + std::to_string(1000 + n));
    TempFolder folder;
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    folder.Write("r.pdf", ReportPdf(report, font).toStdString());
    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(folder.File("r.pdf"))});
    ASSERT_TRUE(info.waitForFinished(10000));
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    const auto pagesAt = infoText.indexOf("Pages:");
    ASSERT_GE(pagesAt, 0) << infoText.toStdString();
    const int pages = infoText.mid(pagesAt + 6).split('\n').front().trimmed().toInt();
    EXPECT_GE(pages, 2);

    QProcess text;
    text.start("pdftotext", {"-layout", QString::fromStdString(folder.File("r.pdf")), "-"});
    ASSERT_TRUE(text.waitForFinished(10000));
    const QString all = QString::fromUtf8(text.readAllStandardOutput());
    // SkipEmptyParts drops the empty piece after the last form feed, so the piece count matches
    // pdfinfo's page count.
    const QStringList pageTexts = all.split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), pages);
    // Every page repeats the header with the date and carries its own number as "n / N".
    for (int page = 1; page <= pages; ++page) {
        const QString& onPage = pageTexts[page - 1];
        EXPECT_TRUE(onPage.contains("P L U   R E P O R T   12/12/2026")) << page;
        EXPECT_TRUE(onPage.contains(QString("%1 / %2").arg(page).arg(pages))) << page;
    }
    // Each search starts where the previous line was found, which proves the lines' order as well
    // as their presence.
    qsizetype from = 0;
    for (int n = 1; n <= 200; ++n) {
        const QString line = QString("line %1").arg(1000 + n);
        const qsizetype at = all.indexOf(line, from);
        ASSERT_GE(at, 0) << n;
        EXPECT_EQ(all.count(line), 1) << n;
        from = at;
    }
}

} // namespace
