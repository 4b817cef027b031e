/*
 * Gives each test its own folder with history.sqlite and opens it for writing under a station
 * name. It builds the Totals reports and HistoryQuery values that the tests archive and ask about,
 * and turns local stamps into times. Every helper is static except Path and OpenStore, which use
 * the folder that each test owns.
 */
#pragma once

#include "TempFolder.h"
#include "history/HistoryQuery.h"
#include "history/HistoryStore.h"

#include <gtest/gtest.h>

// A history file of its own per test, and reports built the way the report
// job hands them over.
class HistoryFixture : public ::testing::Test {
  public:
    std::string Path() const { return folder.File("history.sqlite"); }

    // A FileError fails the test and returns nullptr, which each caller checks with ASSERT_TRUE
    // before it uses the store.
    std::unique_ptr<HistoryStore> OpenStore(const std::string& station = "shop-1") {
        auto opened = HistoryStore::Open(Path(), HistoryStore::Mode::Write, station);
        if (auto* error = std::get_if<FileError>(&opened)) {
            ADD_FAILURE() << error->Describe();
            return nullptr;
        }
        return std::move(std::get<std::unique_ptr<HistoryStore>>(opened));
    }

    // A totals report of the given registers at local time `stamp`
    // ("2026-12-13 18:30"); register e sold e x 1000 net.
    static ArchivedReport Totals(const std::string& stamp, std::vector<int> ecrs) {
        ArchivedReport report;
        report.Kind = ReportKind::Totals;
        report.Time = LocalTime(stamp);
        for (int ecr : ecrs) {
            EcrFigures figures;
            figures.Ecr = ecr;
            figures.Name = "ECR" + std::to_string(ecr);
            SalesTotals totals;
            // Register 2, for example, gets net 2000, one void of 50, and cash 2000 in 20 counts.
            totals.NetTotal = ecr * 1000;
            totals.VoidAmount = 50;
            totals.VoidCount = 1;
            totals.CashAmount = ecr * 1000;
            totals.CashCount = 10 * ecr;
            // Hours 9 and 17 split the net between them, 300 + (ecr x 1000 - 300), so hour sums
            // and net totals agree.
            totals.HourReceipts[9] = 3;
            totals.HourAmount[9] = 300;
            totals.HourReceipts[17] = ecr;
            totals.HourAmount[17] = ecr * 1000 - 300;
            figures.Totals = totals;
            figures.Tenders.push_back({1, "Check", 2, 1, 250});
            report.Registers.push_back(figures);
        }
        report.Text = "      T O T A L S   S A L E S   " + stamp + "\r\n \r\n";
        return report;
    }

    static HistoryQuery Question(HistoryKind kind, std::string from, std::string to,
                                 HistoryGrouping by = HistoryGrouping::Whole) {
        HistoryQuery query;
        query.Kind = kind;
        query.From = std::move(from);
        query.To = std::move(to);
        query.By = by;
        return query;
    }

    // A tm_isdst of -1 lets mktime settle daylight saving itself. The result of strptime is not
    // checked, so a stamp in another form gives whatever fields it did parse.
    static std::time_t LocalTime(const std::string& stamp) {
        std::tm local{};
        local.tm_isdst = -1;
        ::strptime(stamp.c_str(), "%Y-%m-%d %H:%M", &local);
        return std::mktime(&local);
    }

    TempFolder folder;
};
