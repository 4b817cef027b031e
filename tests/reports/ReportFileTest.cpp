#include "reports/ReportFile.h"
#include "TempFolder.h"
#include "reports/Report.h"
#include "reports/ReportCsv.h"

#include <gtest/gtest.h>

namespace {

Report SmallReport() {
    Report report;
    report.Lines = {"      T I T L E", " ", "CAFF\xC8  1.20", ""};
    report.Table.Header = {"Name", "Amount"};
    report.Table.Rows = {{"PANE, OLIO", "1.20"}, {"DETTO \"IL\" MIO", "-0.50"}, {"CAFF\xC8", "3"}};
    return report;
}

TEST(ReportFile, TextIsTheLinesEachEndedByCrLfByteForByte) {
    EXPECT_EQ(ReportFileBytes(SmallReport(), ReportFileForm::Text),
              "      T I T L E\r\n \r\nCAFF\xC8  1.20\r\n\r\n");
}

TEST(ReportFile, CsvQuotesWhatNeedsItAndSpeaksUtf8) {
    EXPECT_EQ(ReportFileBytes(SmallReport(), ReportFileForm::Csv),
              "Name,Amount\r\n"
              "\"PANE, OLIO\",1.20\r\n"
              "\"DETTO \"\"IL\"\" MIO\",-0.50\r\n"
              "CAFF\xC3\x88,3\r\n");
    EXPECT_EQ(ReportCsv(SmallReport()), ReportFileBytes(SmallReport(), ReportFileForm::Csv));
}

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
    const auto error =
        WriteReportFile("/nonexistent-dir/day.txt", SmallReport(), ReportFileForm::Text);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->File, "/nonexistent-dir/day.txt");
    EXPECT_FALSE(error->Message.empty());
}

} // namespace
