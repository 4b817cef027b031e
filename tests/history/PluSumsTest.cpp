// The shop's PLUs answered from the month sums must be what the closings
// say, whatever order the closings came in, also for a report zeroed after
// the sums of its month were made.
#include "HistoryFixture.h"
#include "history/PeriodKeys.h"

#include <map>
#include <random>

namespace {

// One PLU row of a closing: its day, its PLU number, the quantity in thousandths, and the amount
// that MinorUnitsText prints with 2 as its second argument.
struct Sold {
    std::string day;
    int plu;
    int64_t qty; // thousandths
    int64_t amount;
};

using Sums = std::map<std::pair<std::string, int>, std::string>;

// Gives the period key that a day falls under for the query's grouping; noon is appended to make a
// full stamp. For Whole the key is From, or From/To when they differ, e.g.
// "2026-01-01/2026-01-31".
std::string PeriodOf(const std::string& day, const HistoryQuery& query) {
    const PeriodKeys keys = *PeriodKeysOf(day + "T12:00:00");
    switch (query.By) {
    case HistoryGrouping::Day:
        return keys.Day;
    case HistoryGrouping::Week:
        return keys.Week;
    case HistoryGrouping::Month:
        return keys.Month;
    case HistoryGrouping::Year:
        return keys.Year;
    case HistoryGrouping::Whole:
        break;
    }
    return query.From + (query.From == query.To ? "" : "/" + query.To);
}

// Sums each PLU's archived rows per period, keeping days within From and To inclusive. Plain
// string comparison is enough because ISO dates have a fixed width. The totals are printed as the
// quantity text and the amount text joined by a space.
Sums Expected(const std::vector<Sold>& sold, const HistoryQuery& query) {
    std::map<std::pair<std::string, int>, std::pair<int64_t, int64_t>> totals;
    for (const Sold& s : sold) {
        if (s.day < query.From || s.day > query.To) continue;
        auto& total = totals[{PeriodOf(s.day, query), s.plu}];
        total.first += s.qty;
        total.second += s.amount;
    }
    Sums sums;
    for (const auto& [key, total] : totals)
        sums[key] = MinorUnitsText(std::to_string(total.first), 3) + " " +
                    MinorUnitsText(std::to_string(total.second), 2);
    return sums;
}

// Keys each row by cells 2 and 3 and joins cells 6 and 7. Matching Expected therefore holds them
// to be the period, PLU, quantity and amount texts.
Sums Answered(HistoryStore& store, const HistoryQuery& query) {
    auto answer = RunHistoryQuery(store, query);
    if (auto* error = std::get_if<std::string>(&answer)) {
        ADD_FAILURE() << *error;
        return {};
    }
    Sums sums;
    for (const auto& row : std::get<HistoryTable>(answer).Rows)
        sums[{*row[2], std::stoi(*row[3])}] = *row[6] + " " + *row[7];
    return sums;
}

TEST_F(HistoryFixture, TheShopsPlusFromTheMonthSumsAreTheClosingsSums) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    std::mt19937 random(11);
    std::vector<Sold> sold; // of the closings archived
    // Reports read and not zeroed yet, by their number, with their rows.
    std::map<int64_t, std::vector<Sold>> waiting;
    std::vector<HistoryQuery> questions;
    // Four ranges times four groupings give 16 questions, with ranges that cross month, year and
    // ISO week borders.
    for (const auto& [from, to] :
         std::vector<std::pair<const char*, const char*>>{{"2025-11-01", "2026-04-30"},
                                                          {"2025-12-15", "2026-02-28"},
                                                          {"2026-01-01", "2026-01-31"},
                                                          {"2026-01-02", "2026-03-01"}})
        for (auto by : {HistoryGrouping::Whole, HistoryGrouping::Month, HistoryGrouping::Year,
                        HistoryGrouping::Week})
            questions.push_back(Question(HistoryKind::Plu, from, to, by));
    for (int day = 0; day < 100; ++day) {
        // Mostly today's closing; now and then one of a day gone by.
        int when = day;
        // On about one day in seven the closing is dated 1 to 60 days back, clamped at the first
        // day.
        if (std::uniform_int_distribution<int>(0, 6)(random) == 0)
            when = std::max(0, day - std::uniform_int_distribution<int>(1, 60)(random));
        std::tm date{};
        // mktime normalises the fields: with tm_year 125 and tm_mon 11 (December 2025), a tm_mday
        // past 31 rolls into 2026. For example, when 40 gives 2026-01-10, so dates span 2025-12-01
        // to 2026-03-10. Setting tm_isdst to -1 lets mktime decide summer time, and strftime then
        // reads the normalised fields.
        date.tm_year = 125;
        date.tm_mon = 11;
        date.tm_mday = 1 + when;
        date.tm_hour = 20;
        date.tm_isdst = -1;
        ArchivedReport report;
        report.Kind = ReportKind::Plu;
        report.Time = std::mktime(&date);
        char text[16];
        std::strftime(text, sizeof text, "%Y-%m-%d", &date);
        std::vector<Sold> these;
        for (int ecr : {1, 2}) {
            EcrFigures figures;
            figures.Ecr = ecr;
            for (int plu = 1; plu <= 4; ++plu) {
                // Each PLU is skipped one time in four. Quantities are whole units from 1 to 5,
                // held in thousandths.
                if (std::uniform_int_distribution<int>(0, 3)(random) == 0) continue;
                const int64_t qty = 1000 * std::uniform_int_distribution<int64_t>(1, 5)(random);
                const int64_t amount = std::uniform_int_distribution<int64_t>(1, 9999)(random);
                figures.Plus.push_back({plu, "80" + std::to_string(plu), "P" + std::to_string(plu),
                                        1, double(qty) / 1000, double(amount)});
                these.push_back({text, plu, qty, amount});
            }
            report.Registers.push_back(figures);
        }
        // Some reports are read first and zeroed days later.
        if (std::uniform_int_distribution<int>(0, 5)(random) == 0) {
            // About one report in six is only read. ArchiveReport returns its number, and its rows
            // stay out of sold until it is zeroed.
            auto read = store->ArchiveReport(report);
            ASSERT_TRUE(std::holds_alternative<int64_t>(read));
            waiting[std::get<int64_t>(read)] = these;
        } else {
            // Closed at once, so its rows count straight away.
            ASSERT_TRUE(
                std::holds_alternative<std::vector<ClosingNumber>>(store->ArchiveClosing(report)));
            sold.insert(sold.end(), these.begin(), these.end());
        }
        if (!waiting.empty() && std::uniform_int_distribution<int>(0, 4)(random) == 0) {
            // Map keys ascend, so begin() is the lowest report number. It is closed by number, and
            // its rows join sold with their old day, which may fall in a month whose sums were
            // already made.
            const auto oldest = waiting.begin();
            ASSERT_TRUE(std::holds_alternative<std::vector<ClosingNumber>>(
                store->ArchiveClosing(oldest->first)));
            sold.insert(sold.end(), oldest->second.begin(), oldest->second.end());
            waiting.erase(oldest);
        }
        if (std::uniform_int_distribution<int>(0, 9)(random) == 0) {
            // Sums are rebuilt at random moments; a true result counts as a failure.
            ASSERT_FALSE(store->UpdateSums());
        }
        // Answers are compared on days 19, 39, 59, 79 and 99.
        if (day % 20 != 19) continue;
        for (const HistoryQuery& query : questions)
            ASSERT_EQ(Answered(*store, query), Expected(sold, query))
                << "day " << day << ", " << query.From << " to " << query.To << " by "
                << static_cast<int>(query.By);
    }
    auto counts = std::get<ResultRows>(store->Run("SELECT count(*) FROM plu_month", {}));
    // plu_month must hold rows, showing that month sums were really built and used.
    EXPECT_GT(std::stoi(*counts[0][0]), 0);
}

} // namespace
