/*
 * Compares a history query with the period just before it. The query runs twice, the second time
 * over the dates SpanBefore gives and without a top limit. Each row of the answer is matched to an
 * earlier row with the same key columns, with the earlier row's period moved forward by
 * PeriodAfter. Each figure column gets a prev_ column, and the main figure also gets a change and
 * a change in percent. When the query has no top limit, rows found only in the period before are
 * added with empty figures for now. Figures are read from their text into whole units of their
 * last decimal, so differences are exact.
 */
#include "history/HistoryCompare.h"

#include "history/PeriodKeys.h"

#include "common/CalendarText.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

using Type = HistoryColumn::Type;
using Row = std::vector<std::optional<std::string>>;

// A date a month back. The last day of a month stays the last day, so
// that a row of a whole month meets the whole month before; another day
// past the month before's end is its last day.
std::string MonthBack(const std::string& date) {
    using namespace std::chrono;
    // The date must be a valid ISO date; CompareWithPeriodBefore checks this before calling.
    const year_month_day day = *ReadIsoDate(date);
    const year_month back = day.year() / day.month() - months(1);
    const year_month_day_last last = back / std::chrono::last;
    const bool wasLast = day == year_month_day(day.year() / day.month() / std::chrono::last);
    // 2026-03-31 and 2026-03-30 both give 2026-02-28, 2026-02-28 gives 2026-01-31, and 2026-03-15
    // gives 2026-02-15.
    return IsoDateText(wasLast || day.day() > last.day() ? year_month_day(last) : back / day.day());
}

std::string YearBack(const std::string& date) {
    using namespace std::chrono;
    const year_month_day day = *ReadIsoDate(date);
    const year_month back = (day.year() - years(1)) / day.month();
    // The day is capped at the month's end: 2028-02-29 gives 2027-02-28.
    return IsoDateText(back / std::min(day.day(), (back / std::chrono::last).day()));
}

std::string DaysBack(const std::string& date, int64_t days) {
    return DateOfDayNumber(*DayNumber(date) - days);
}

// A figure as the answer prints it ("-12.50", "3.000", "7") in units of
// its last decimal.
struct Decimal {
    int64_t Units = 0;
    int Decimals = 0;
};

std::optional<Decimal> ReadDecimal(const std::string& text) {
    std::string digits;
    int decimals = 0;
    bool point = false;
    // Accepts a minus sign only first, at most one point, and digits. "-12.50" reads as 1250 with
    // 2 decimals, ".5" as 5 with 1 decimal; an empty text or a lone "-" leaves no digits, and
    // from_chars then fails.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-' && i == 0) {
            digits += c;
        } else if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits += c;
            decimals += point ? 1 : 0;
        } else {
            return std::nullopt;
        }
    }
    Decimal value;
    value.Decimals = decimals;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value.Units);
    // A figure too large for 64 bits also gives nothing.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

int64_t Scaled(const Decimal& value, int decimals) {
    int64_t units = value.Units;
    // Scales only upward: 12.5 taken to 2 decimals is 1250, while asking for fewer decimals leaves
    // the units as they are.
    for (int i = value.Decimals; i < decimals; ++i)
        units *= 10;
    return units;
}

// The figure columns: what is counted or summed, not what tells rows apart
// nor a name.
bool IsFigure(const HistoryColumn& column) {
    return !column.Key && column.Kind != Type::Text;
}

// The column the change is given for: net where there is one, else the
// amount, else the first amount.
int MainFigure(const HistoryTable& table) {
    int first = -1;
    for (std::size_t i = 0; i < table.Columns.size(); ++i) {
        const auto& column = table.Columns[i];
        if (!IsFigure(column) || column.Kind != Type::Amount) continue;
        // "net" wins as soon as it is found; otherwise "amount", or else the first amount column.
        // Only Amount figures are considered, and -1 means there is none.
        if (column.Name == "net") return static_cast<int>(i);
        if (first < 0 || column.Name == "amount") first = static_cast<int>(i);
    }
    return first;
}

std::string KeyOf(const HistoryTable& table, const Row& row, const std::string& period) {
    std::string key;
    for (std::size_t i = 0; i < table.Columns.size(); ++i) {
        if (!table.Columns[i].Key) continue;
        const auto& value = table.Columns[i].Name == "period" ? std::optional(period) : row[i];
        // A null value and a text are marked apart, and each part ends with a unit separator, so a
        // null never meets any text.
        key += value ? "v" + *value : std::string("n");
        key += '\x1f';
    }
    return key;
}

std::optional<std::string> Change(const std::optional<std::string>& now,
                                  const std::optional<std::string>& before) {
    // A missing figure counts as zero. "3.5" against "2.25" is worked in hundredths: 350 − 225 =
    // 125.
    const auto a = ReadDecimal(now.value_or("0"));
    const auto b = ReadDecimal(before.value_or("0"));
    if (!a || !b) return std::nullopt;
    const int decimals = std::max(a->Decimals, b->Decimals);
    return MinorUnitsText(std::to_string(Scaled(*a, decimals) - Scaled(*b, decimals)), decimals);
}

std::optional<std::string> ChangePercent(const std::optional<std::string>& now,
                                         const std::optional<std::string>& before) {
    // There is no percent without a figure before or against a zero before.
    if (!before) return std::nullopt;
    const auto a = ReadDecimal(now.value_or("0"));
    const auto b = ReadDecimal(*before);
    if (!a || !b || b->Units == 0) return std::nullopt;
    const int decimals = std::max(a->Decimals, b->Decimals);
    const double was = static_cast<double>(Scaled(*b, decimals));
    // Dividing by the size of the earlier figure keeps the sign with the direction: from -10 to -5
    // is +50.0, and from 200 to 150 is -25.0.
    const double percent = (static_cast<double>(Scaled(*a, decimals)) - was) / std::abs(was) * 100;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", percent);
    return std::string(text) == "-0.0" ? std::string("0.0") : std::string(text);
}

} // namespace

std::pair<std::string, std::string> SpanBefore(const HistoryQuery& query) {
    switch (query.By) {
    case HistoryGrouping::Day:
        // Days and weeks move both ends back by 1 or 7 days; months and years move them back by
        // the calendar.
        return {DaysBack(query.From, 1), DaysBack(query.To, 1)};
    case HistoryGrouping::Week:
        return {DaysBack(query.From, 7), DaysBack(query.To, 7)};
    case HistoryGrouping::Month:
        return {MonthBack(query.From), MonthBack(query.To)};
    case HistoryGrouping::Year:
        return {YearBack(query.From), YearBack(query.To)};
    case HistoryGrouping::Whole:
        break;
    }
    // Without grouping, the span of the same length ends on the day before From: 2026-03-01 to
    // 2026-03-10 gives 2026-02-19 to 2026-02-28.
    const int64_t length = *DayNumber(query.To) - *DayNumber(query.From) + 1;
    return {DaysBack(query.From, length), DaysBack(query.From, 1)};
}

std::string PeriodAfter(HistoryGrouping by, const std::string& key) {
    using namespace std::chrono;
    // Keys as the archive writes them; anything else is left as it is.
    switch (by) {
    case HistoryGrouping::Day: {
        const auto day = DayNumber(key);
        return day ? DateOfDayNumber(*day + 1) : key;
    }
    case HistoryGrouping::Week: {
        // Week 1 is the one that holds 4 January.
        const auto january4 = key.size() == 8 && key[4] == '-' && key[5] == 'W'
                                  ? ReadIsoDate(key.substr(0, 4) + "-01-04")
                                  : std::nullopt;
        if (!january4) return key;
        const sys_days day(*january4);
        const sys_days monday = day - (weekday(day) - Monday) + weeks(std::atoi(key.c_str() + 6));
        // For 2026-W01, 4 January is a Sunday, so the Monday is 2025-12-29 and the week after
        // starts 2026-01-05; PeriodKeysOf makes that a week key, including across a new year.
        return PeriodKeysOf(IsoDateText(year_month_day(monday)) + "T00")->Week;
    }
    case HistoryGrouping::Month: {
        const auto first = ReadIsoDate(key + "-01");
        if (!first) return key;
        // 2026-12 gives 2027-01.
        return IsoDateText((first->year() / first->month() + months(1)) / 1).substr(0, 7);
    }
    case HistoryGrouping::Year: {
        const auto first = ReadIsoDate(key + "-01-01");
        if (!first) return key;
        return IsoDateText((first->year() + years(1)) / January / 1).substr(0, 4);
    }
    case HistoryGrouping::Whole:
        break;
    }
    return key;
}

std::variant<HistoryTable, std::string> CompareWithPeriodBefore(HistorySource& source,
                                                                HistoryQuery query) {
    if (query.Kind == HistoryKind::Closings)
        return std::string("the closings have no period before to be compared with");
    if (!DayNumber(query.From) || !DayNumber(query.To))
        return std::string("a comparison needs the first and the last day as 2026-12-13");
    // Both runs are plain queries; the comparison is built here from their two tables.
    query.Compare = false;
    auto now = RunHistoryQuery(source, query);
    if (auto* error = std::get_if<std::string>(&now)) return *error;
    HistoryQuery earlier = query;
    std::tie(earlier.From, earlier.To) = SpanBefore(query);
    // Each row of the answer looks for its own: the period before is read
    // whole, not its top rows.
    earlier.Top = 0;
    auto before = RunHistoryQuery(source, earlier);
    if (auto* error = std::get_if<std::string>(&before)) return *error;
    HistoryTable table = std::move(std::get<HistoryTable>(now));
    const HistoryTable& previous = std::get<HistoryTable>(before);

    const bool byPeriod = query.By != HistoryGrouping::Whole;
    // With no period column this is the column count, which the row.size() checks below catch.
    const auto periodColumn = static_cast<std::size_t>(
        std::find_if(table.Columns.begin(), table.Columns.end(),
                     [](const HistoryColumn& column) { return column.Name == "period"; }) -
        table.Columns.begin());
    // A row before is matched under the period it comes before; without
    // --by there is one period each side.
    auto matchedPeriod = [&](const Row& row, bool isBefore) {
        // Without grouping the period takes no part in a key, so rows match on their other keys
        // alone.
        if (!byPeriod || periodColumn >= row.size() || !row[periodColumn]) return std::string();
        return isBefore ? PeriodAfter(query.By, *row[periodColumn]) : *row[periodColumn];
    };
    std::map<std::string, std::size_t> beforeRows;
    for (std::size_t r = 0; r < previous.Rows.size(); ++r)
        beforeRows.emplace(KeyOf(previous, previous.Rows[r], matchedPeriod(previous.Rows[r], true)),
                           r);

    std::vector<std::size_t> figures;
    for (std::size_t i = 0; i < table.Columns.size(); ++i)
        if (IsFigure(table.Columns[i])) figures.push_back(i);
    const int main = MainFigure(table);
    const std::size_t width = table.Columns.size();
    // The new columns follow the original ones: prev_ for each figure, then the change and percent
    // of the main figure.
    for (std::size_t i : figures)
        table.Columns.push_back({"prev_" + table.Columns[i].Name, table.Columns[i].Kind});
    if (main >= 0) {
        const HistoryColumn& column = table.Columns[static_cast<std::size_t>(main)];
        table.Columns.push_back({"change_" + column.Name, column.Kind});
        table.Columns.push_back({"change_" + column.Name + "_pct", Type::Percent});
    }

    auto extend = [&](Row& row, const Row* earlierRow) {
        for (std::size_t i : figures)
            row.push_back(earlierRow ? (*earlierRow)[i] : std::nullopt);
        if (main < 0) return;
        const auto at = static_cast<std::size_t>(main);
        const std::optional<std::string> was = earlierRow ? (*earlierRow)[at] : std::nullopt;
        row.push_back(Change(row[at], was));
        row.push_back(ChangePercent(row[at], was));
    };
    std::vector<bool> matched(previous.Rows.size(), false);
    for (Row& row : table.Rows) {
        const auto found = beforeRows.find(KeyOf(table, row, matchedPeriod(row, false)));
        const Row* earlierRow = nullptr;
        if (found != beforeRows.end()) {
            earlierRow = &previous.Rows[found->second];
            // The marks show which earlier rows still lack a row now.
            matched[found->second] = true;
        }
        extend(row, earlierRow);
    }
    // With a top limit, rows that were sold only before are not added.
    if (query.Top == 0) {
        // What sold before and not now: its names from before, its figures
        // of now empty.
        for (std::size_t r = 0; r < previous.Rows.size(); ++r) {
            if (matched[r]) continue;
            // The earlier row supplies the names. Its period moves forward to the one it matches
            // now, or without grouping becomes the query's span, "From/To" or From alone.
            Row row = previous.Rows[r];
            for (std::size_t i : figures)
                row[i].reset();
            if (byPeriod && periodColumn < row.size() && row[periodColumn])
                row[periodColumn] = PeriodAfter(query.By, *row[periodColumn]);
            else if (periodColumn < row.size())
                row[periodColumn] = query.From + (query.From == query.To ? "" : "/" + query.To);
            // Cut to the original width so that extend appends its columns where the header has
            // them.
            row.resize(width);
            extend(row, &previous.Rows[r]);
            table.Rows.push_back(std::move(row));
        }
        // The answer comes by station and period; those rows join theirs.
        if (byPeriod)
            std::stable_sort(table.Rows.begin(), table.Rows.end(), [&](const Row& a, const Row& b) {
                // The sort is stable, so the rows within a station and period keep the order the
                // query gave.
                return std::tie(a[0], a[periodColumn]) < std::tie(b[0], b[periodColumn]);
            });
    }
    return table;
}
