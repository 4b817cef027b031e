/*
 * Checks how a Report becomes file bytes and reaches disk. The text form is its Lines, each ended
 * by CR LF. The CSV form is its Table, quoted per RFC 4180 and turned to UTF-8; reports from the
 * builders put a date and register preamble before it. WriteReportFile replaces an existing file
 * and reports a failure as an error carrying the path.
 */
#include "reports/ReportFile.h"
#include "CsvRows.h"
#include "ReportFixture.h"
#include "TempFolder.h"
#include "image/CashierTotals.h"
#include "reports/Report.h"
#include "reports/ReportCashiers.h"
#include "reports/ReportCsv.h"
#include "reports/ReportDepartments.h"
#include "reports/ReportPlu.h"
#include "reports/ReportTotals.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// The lines hold a byte above 0x7F and a trailing empty line. The table has one field with a comma
// and one with quotes, to exercise quoting.
Report SmallReport() {
    Report report;
    report.Lines = {"      T I T L E", " ", "CAFF\xC8  1.20", ""};
    report.Table.Header = {"Name", "Amount"};
    report.Table.Rows = {{"PANE, OLIO", "1.20"}, {"DETTO \"IL\" MIO", "-0.50"}, {"CAFF\xC8", "3"}};
    return report;
}

TEST(ReportFile, TextIsTheLinesEachEndedByCrLfByteForByte) {
    // The table plays no part here. The empty last line still gets its CR LF, and the high byte
    // passes through unchanged.
    EXPECT_EQ(ReportFileBytes(SmallReport(), ReportFileForm::Text),
              "      T I T L E\r\n \r\nCAFF\xC8  1.20\r\n\r\n");
}

TEST(ReportFile, CsvQuotesWhatNeedsItAndSpeaksUtf8) {
    // With no date or registers the file starts at the header. Fields with a comma or a quote are
    // quoted and their quotes doubled, and byte 0xC8 becomes the two bytes C3 88.
    EXPECT_EQ(ReportFileBytes(SmallReport(), ReportFileForm::Csv),
              "Name,Amount\r\n"
              "\"PANE, OLIO\",1.20\r\n"
              "\"DETTO \"\"IL\"\" MIO\",-0.50\r\n"
              "CAFF\xC3\x88,3\r\n");
    EXPECT_EQ(ReportCsv(SmallReport()), ReportFileBytes(SmallReport(), ReportFileForm::Csv));
}

// A CSV file is what Zeroize trusts as the record of the day, so it says
// which day and which registers before its table, as the text's header does:
// the title, then "Date" with the date and the time, then "Contributing"
// with each register (and the name it gave), then an empty row.
TEST(ReportFile, CsvNamesTheDateAndTheRegistersBeforeItsTable) {
    // Runs each of the four report builders over one fixture with two departments and no cashier
    // totals.
    ReportFixture fixture;
    fixture.Image().Model.DeptCount = 2;
    const CashierTotals noCashiers;
    const std::vector<std::function<Report()>> builders = {
        [&] { return ReportTotals(fixture.Sources()); },
        [&] { return ReportPlu(fixture.Sources()); },
        [&] { return ReportDepartments(fixture.Sources()); },
        [&] { return ReportCashiers(fixture.Sources(), noCashiers); },
    };
    for (const auto& build : builders) {
        const Report report = build();
        const auto rows = CsvRows(ReportCsv(report));
        ASSERT_GE(rows.size(), 5u) << report.Title;
        EXPECT_EQ(rows[0], std::vector<std::string>{report.Title});
        EXPECT_EQ(rows[1], (std::vector<std::string>{"Date", "12/12/26", "10:00:00"}));
        EXPECT_EQ(rows[2], (std::vector<std::string>{"Contributing", "1=CASSA A", "3"}));
        EXPECT_EQ(rows[3], std::vector<std::string>{""});
        EXPECT_EQ(rows[4], report.Table.Header) << report.Title;
        // CsvTable skips through the empty row, so the table starts at the header.
        EXPECT_EQ(CsvTable(ReportCsv(report)).front(), report.Table.Header);
    }
}

// Success returns nullopt. Two entries afterwards mean the old file was replaced in place and
// nothing else was left in the folder.
TEST(ReportFile, WritesBesideAndReplacesTheOldReport) {
    TempFolder dir;
    dir.Write("day.txt", "yesterday");
    ASSERT_EQ(WriteReportFile(dir.File("day.txt"), SmallReport(), ReportFileForm::Text),
              std::nullopt);
    EXPECT_EQ(dir.Read("day.txt"), ReportFileBytes(SmallReport(), ReportFileForm::Text));
    ASSERT_EQ(WriteReportFile(dir.File("day.csv"), SmallReport(), ReportFileForm::Csv),
              std::nullopt);
    EXPECT_EQ(dir.Read("day.csv"), ReportCsv(SmallReport()));
    EXPECT_EQ(dir.EntryCount(), 2u);
}

TEST(ReportFile, AFailureIsAnErrorNamingTheFile) {
    // A missing folder makes the write fail, and the error repeats the path as given.
    const auto error =
        WriteReportFile("/nonexistent-dir/day.txt", SmallReport(), ReportFileForm::Text);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->File, "/nonexistent-dir/day.txt");
    EXPECT_FALSE(error->Message.empty());
}

} // namespace
