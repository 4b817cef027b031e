// The shop's articles answered from the station's sums of its bookings must
// be what the bookings say, whatever the order the journal brought them in
// and however the imports cut it.
#include "HistoryFixture.h"
#include "history/HistoryQuery.h"
#include "history/PeriodKeys.h"

#include <map>
#include <random>

namespace {

// One booking, as the test writes it to the journal and sums it itself. qty is in thousandths,
// amount is in minor units, and a void counts against both sums.
struct Booked {
    std::string stamp;
    std::string code;
    int64_t qty; // thousandths
    int64_t amount;
    bool isVoid;
};

// Writes qty as whole units and one decimal, so 2500 becomes "2.5". Only the tenths reach the
// line, which still matches Booked.qty because every qty the test makes is n x 1000 + 500. The
// price is fixed at 100 and plays no part in the expected sums.
std::string Line(const Booked& b) {
    return b.stamp + (b.isVoid ? " void" : " sale") +
           " register=1 qty=" + std::to_string(b.qty / 1000) + "." +
           std::to_string(b.qty % 1000 / 100) + " price=100 amount=" + std::to_string(b.amount) +
           " record=1 code=" + b.code + " sold_qty=0 stock_qty=0 sold_amt=0\n";
}

// Gives the period key the store should put on a booking under the query's grouping. PeriodKeysOf
// is dereferenced without a check, since every stamp here comes from stampOf.
std::string Period(const Booked& b, HistoryGrouping by, const HistoryQuery& query) {
    const PeriodKeys keys = *PeriodKeysOf(b.stamp);
    switch (by) {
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
    // A whole span is one period, named by its two ends as "From/To", or by From alone when the
    // span is a single day.
    return query.From + (query.From == query.To ? "" : "/" + query.To);
}

// (period, code) -> "qty amount", with 2 decimals for amounts.
using Sums = std::map<std::pair<std::string, std::string>, std::string>;

// Sums the bookings by period and code, apart from the store. Days compare as text, which works
// for the zero-padded year-month-day prefix, and the range includes both ends. For example, a sale
// of 2500 and a void of 1500 leave 1000, printed as "1.000".
Sums Expected(const std::vector<Booked>& booked, const HistoryQuery& query) {
    std::map<std::pair<std::string, std::string>, std::pair<int64_t, int64_t>> totals;
    for (const Booked& b : booked) {
        const std::string day = b.stamp.substr(0, 10);
        if (day < query.From || day > query.To) continue;
        auto& total = totals[{Period(b, query.By, query), b.code}];
        total.first += b.isVoid ? -b.qty : b.qty;
        total.second += b.isVoid ? -b.amount : b.amount;
    }
    Sums sums;
    for (const auto& [key, total] : totals)
        sums[key] = MinorUnitsText(std::to_string(total.first), 3) + " " +
                    MinorUnitsText(std::to_string(total.second), 2);
    return sums;
}

// Reads period, code, qty and amount from columns 2, 3, 5 and 6 of each row. A query error fails
// the test and yields no sums.
Sums Answered(HistoryStore& store, const HistoryQuery& query) {
    auto answer = RunHistoryQuery(store, query);
    if (auto* error = std::get_if<std::string>(&answer)) {
        ADD_FAILURE() << *error;
        return {};
    }
    Sums sums;
    for (const auto& row : std::get<HistoryTable>(answer).Rows)
        sums[{*row[2], *row[3]}] = *row[5] + " " + *row[6];
    return sums;
}

TEST_F(HistoryFixture, TheShopsArticlesFromTheSumsAreTheBookingsSums) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    // A fixed seed makes every run build the same journal.
    std::mt19937 random(7);
    std::vector<Booked> booked;
    std::string journal;
    // 2025-12-20 onwards, 80 days: two turns of the month and one of the year.
    int day = 0;
    // mktime carries a day past the month's end into the next month and year, so offset 15 lands
    // early in January. Setting the hour to noon keeps that step away from midnight; the stamp
    // then gets its own hour and a fixed offset.
    auto stampOf = [](int offset, int hour) {
        std::tm date{};
        date.tm_year = 2025 - 1900;
        date.tm_mon = 11;
        date.tm_mday = 20 + offset;
        date.tm_hour = 12;
        std::mktime(&date);
        char text[96];
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:00:00+01:00", date.tm_year + 1900,
                      date.tm_mon + 1, date.tm_mday, hour);
        return std::string(text);
    };
    // Five spans times five groupings gives 25 queries. Among them are spans that begin before the
    // first booking, spans that cross the year, and one that covers only two days.
    std::vector<HistoryQuery> questions;
    for (const auto& [from, to] :
         std::vector<std::pair<const char*, const char*>>{{"2025-12-01", "2026-03-31"},
                                                          {"2025-12-21", "2026-02-28"},
                                                          {"2026-01-01", "2026-01-31"},
                                                          {"2026-01-15", "2026-02-02"},
                                                          {"2025-12-31", "2026-01-01"}})
        for (auto by : {HistoryGrouping::Whole, HistoryGrouping::Day, HistoryGrouping::Week,
                        HistoryGrouping::Month, HistoryGrouping::Year})
            questions.push_back(Question(HistoryKind::Articles, from, to, by));

    for (int round = 0; round < 60; ++round) {
        // A stretch of the journal: mostly the current day and the next,
        // now and then a booking of a day that is over (a journal restored,
        // a clock set back).
        const int lines = std::uniform_int_distribution<int>(1, 120)(random);
        for (int i = 0; i < lines; ++i) {
            // The day moves on with odds of 1 in 41 and stops at offset 79, so offsets run from 0
            // to 79.
            if (std::uniform_int_distribution<int>(0, 40)(random) == 0 && day < 79) ++day;
            int when = day;
            // With odds of 1 in 26, a booking goes back 1 to 40 days, but never before offset 0.
            if (std::uniform_int_distribution<int>(0, 25)(random) == 0)
                when = std::max(0, day - std::uniform_int_distribution<int>(1, 40)(random));
            Booked b{stampOf(when, 8 + i % 12),
                     std::to_string(std::uniform_int_distribution<int>(1, 6)(random)),
                     1000 * std::uniform_int_distribution<int64_t>(1, 3)(random) + 500,
                     std::uniform_int_distribution<int64_t>(1, 999)(random),
                     std::uniform_int_distribution<int>(0, 9)(random) == 0};
            booked.push_back(b);
            // The journal only grows and is imported whole each round. The sums therefore hold
            // only if bookings taken in an earlier import are not counted again.
            journal += Line(b);
        }
        folder.Write("articles.journal", journal);
        ASSERT_TRUE(std::holds_alternative<JournalImport>(
            store->ImportJournal(folder.File("articles.journal"), nullptr, 2)));
        // Queries are checked in rounds 9, 19, ..., 59, six times in all.
        if (round % 10 != 9) continue;
        for (const HistoryQuery& query : questions)
            ASSERT_EQ(Answered(*store, query), Expected(booked, query))
                << "round " << round << ", " << query.From << " to " << query.To << " by "
                << static_cast<int>(query.By);
    }
    // The sums did their part: months and days were summed.
    auto counts = std::get<ResultRows>(store->Run(
        "SELECT (SELECT count(*) FROM article_month), (SELECT count(*) FROM article_day)", {}));
    EXPECT_GT(std::stoi(*counts[0][0]), 0);
    EXPECT_GT(std::stoi(*counts[0][1]), 0);
}

} // namespace
