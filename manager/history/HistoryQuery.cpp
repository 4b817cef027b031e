#include "history/HistoryQuery.h"

#include "history/HistoryCompare.h"
#include "history/HistorySchema.h"
#include "history/PeriodKeys.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

namespace {

using Type = HistoryColumn::Type;

// A column of the answer: its name, its SQL over the figure table `t` (the
// report `r`, the closing `c` and the report's register `e`), and whether
// rows are grouped by it.
struct Part {
    const char* Name;
    const char* Sql;
    Type Kind;
    bool Grouped = false;
};

struct KindSpec {
    const char* Table;    // the figure table
    bool FromBookings;    // the journal's bookings rather than closings
    const char* Decimals; // SQL of the amounts' decimals
    std::vector<Part> Parts;
    const char* Order = ""; // after period and register
};

const char* const VoidSign = "CASE WHEN t.kind = 'void' THEN -1 ELSE 1 END";

const KindSpec& Spec(HistoryKind kind) {
    static const KindSpec Totals{"totals",
                                 false,
                                 "max(e.decimals)",
                                 {{"gross", "sum(t.gross)", Type::Amount},
                                  {"net", "sum(t.net)", Type::Amount},
                                  {"discount_count", "sum(t.discount_count)", Type::Integer},
                                  {"discounts", "sum(t.discounts)", Type::Amount},
                                  {"markup_count", "sum(t.markup_count)", Type::Integer},
                                  {"markups", "sum(t.markups)", Type::Amount},
                                  {"void_count", "sum(t.void_count)", Type::Integer},
                                  {"voids", "sum(t.voids)", Type::Amount},
                                  {"refund_count", "sum(t.refund_count)", Type::Integer},
                                  {"refunds", "sum(t.refunds)", Type::Amount},
                                  {"loan", "sum(t.loan)", Type::Amount},
                                  {"pickup", "sum(t.pickup)", Type::Amount},
                                  {"cash_count", "sum(t.cash_count)", Type::Integer},
                                  {"cash", "sum(t.cash)", Type::Amount}}};
    static const KindSpec Tenders{"tender",
                                  false,
                                  "max(t.decimals)",
                                  {{"tender", "t.tender", Type::Integer, true},
                                   {"label", "max(t.label)", Type::Text},
                                   {"count", "sum(t.count)", Type::Integer},
                                   {"amount", "sum(t.amount)", Type::Amount}},
                                  ", t.tender"};
    static const KindSpec Departments{"department",
                                      false,
                                      "max(e.decimals)",
                                      {{"dept", "t.dept", Type::Integer, true},
                                       {"name", "max(t.name)", Type::Text},
                                       {"count", "sum(t.count)", Type::Integer},
                                       {"amount", "sum(t.amount)", Type::Amount}},
                                      ", t.dept"};
    static const KindSpec Plu{"plu",
                              false,
                              "max(e.decimals)",
                              {{"plu", "t.plu", Type::Integer, true},
                               {"code", "max(t.code)", Type::Text},
                               {"name", "max(t.name)", Type::Text},
                               {"qty", "sum(t.qty)", Type::Quantity},
                               {"amount", "sum(t.amount)", Type::Amount}},
                              ", t.plu"};
    static const KindSpec Cashiers{"cashier",
                                   false,
                                   "max(e.decimals)",
                                   {{"cashier", "t.cashier", Type::Integer, true},
                                    {"name", "max(t.name)", Type::Text},
                                    {"gross", "sum(t.gross)", Type::Amount},
                                    {"negative", "sum(t.negative)", Type::Amount},
                                    {"net", "sum(t.net)", Type::Amount},
                                    {"loan", "sum(t.loan)", Type::Amount},
                                    {"pickup", "sum(t.pickup)", Type::Amount},
                                    {"cash", "sum(t.cash)", Type::Amount}},
                                   ", t.cashier"};
    static const KindSpec Hours{"hour",
                                false,
                                "max(e.decimals)",
                                {{"weekday", "r.weekday", Type::Integer, true},
                                 {"hour", "t.hour", Type::Integer, true},
                                 {"receipts", "sum(t.receipts)", Type::Integer},
                                 {"amount", "sum(t.amount)", Type::Amount}},
                                ", r.weekday, t.hour"};
    static const std::string ArticleQty = std::string("sum(") + VoidSign + " * t.qty)";
    static const std::string ArticleAmount = std::string("sum(") + VoidSign + " * t.amount)";
    static const KindSpec Articles{"booking",
                                   true,
                                   "max(t.decimals)",
                                   {{"code", "t.code", Type::Text, true},
                                    {"name", "max(t.name)", Type::Text},
                                    {"qty", ArticleQty.c_str(), Type::Quantity},
                                    {"amount", ArticleAmount.c_str(), Type::Amount}},
                                   ", 8 DESC, t.code"};
    static const KindSpec Bookings{"booking",
                                   true,
                                   "max(t.decimals)",
                                   {{"hour", "t.hour", Type::Integer, true},
                                    {"qty", ArticleQty.c_str(), Type::Quantity},
                                    {"amount", ArticleAmount.c_str(), Type::Amount}},
                                   ", t.hour"};
    switch (kind) {
    case HistoryKind::Tenders:
        return Tenders;
    case HistoryKind::Departments:
        return Departments;
    case HistoryKind::Plu:
        return Plu;
    case HistoryKind::Articles:
        return Articles;
    case HistoryKind::Cashiers:
        return Cashiers;
    case HistoryKind::Hours:
        return Hours;
    case HistoryKind::Bookings:
        return Bookings;
    default:
        return Totals;
    }
}

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

const char* PeriodColumn(HistoryGrouping by) {
    switch (by) {
    case HistoryGrouping::Day:
        return "day";
    case HistoryGrouping::Week:
        return "week";
    case HistoryGrouping::Month:
        return "month";
    case HistoryGrouping::Year:
        return "year";
    case HistoryGrouping::Whole:
        break;
    }
    return nullptr;
}

std::string EcrList(const std::vector<int>& ecrs) {
    std::string list;
    for (int ecr : ecrs)
        list += (list.empty() ? "" : ", ") + std::to_string(ecr);
    return list;
}

// The pieces every query shares: which station a row is of, the joins that
// match rows of one station, the filter of the period, registers and station.
struct Frame {
    std::string Station;     // SQL of the station column
    std::string SameStation; // " AND a.station = b.station" on a server
    std::string Where;
    std::vector<std::string> Params;
};

Frame FrameOf(HistorySource& source, const HistoryQuery& query, const char* dated,
              const char* ecrColumn, const char* stationTable) {
    Frame frame;
    frame.Params = {query.From, query.To};
    frame.Where = std::string(" WHERE ") + dated + ".day BETWEEN $1 AND $2";
    if (source.HoldsStations()) {
        frame.Station = std::string(stationTable) + ".station";
        if (!query.Station.empty()) {
            frame.Where += " AND " + frame.Station + " = $3";
            frame.Params.push_back(query.Station);
        }
    } else {
        frame.Station = Quoted(source.StationName());
    }
    if (!query.Ecrs.empty())
        frame.Where += std::string(" AND ") + ecrColumn + " IN (" + EcrList(query.Ecrs) + ")";
    return frame;
}

// On the station, the rows of `table` (booking, article_day, plu_day) as
// `alias` of the days `days` (SQL over a column day) lie between the first
// and the last seq its record of them (day_seq) gives: read by that range, as
// it keeps no index of every row's day. The server keeps such a record of
// its bookings of each station (booking_day), and no index of their station
// and day: one station's bookings (SQL of the station `station`) are read
// by that range too. Its other tables, and the bookings of all stations,
// are found by its indexes of the day.
std::string DaySeqs(bool onServer, const char* table, const char* alias, const std::string& days,
                    const std::string& station = {}) {
    if (onServer && (station.empty() || std::string(table) != "booking")) return {};
    const std::string where =
        onServer ? " FROM booking_day WHERE station = " + station + " AND " + days + ")"
                 : std::string(" FROM day_seq WHERE tbl = '") + table + "' AND " + days + ")";
    return std::string(" AND ") + alias + ".seq BETWEEN (SELECT coalesce(min(first), 0)" + where +
           " AND (SELECT coalesce(max(last), -1)" + where;
}

std::string Same(HistorySource& source, const char* a, const char* b) {
    return source.HoldsStations() ? std::string(" AND ") + a + ".station = " + b + ".station"
                                  : std::string();
}

std::variant<HistoryTable, std::string> Closings(HistorySource& source, const HistoryQuery& query) {
    const Frame frame = FrameOf(source, query, "r", "c.ecr", "c");
    auto sum = [&](const char* what, const char* table) {
        // The station finds a report's PLU rows by their range of seqs.
        const std::string range =
            !source.HoldsStations() && std::string(table) == "plu"
                ? " AND x.seq BETWEEN (SELECT first FROM plu_range WHERE report = c.report) AND "
                  "(SELECT last FROM plu_range WHERE report = c.report)"
                : std::string();
        return std::string("(SELECT ") + what + " FROM " + table +
               " x WHERE x.report = c.report AND x.ecr = c.ecr" + range + Same(source, "x", "c") +
               ")";
    };
    const std::string sql =
        "SELECT " + frame.Station + ", c.ecr, c.closing, r.stamp, r.kind, e.decimals, CASE r.kind" +
        " WHEN 'totals' THEN " + sum("sum(net)", "totals") + " WHEN 'plu' THEN " +
        sum("sum(amount)", "plu") + " WHEN 'departments' THEN " + sum("sum(amount)", "department") +
        " ELSE " + sum("sum(net)", "cashier") + " END" +
        " FROM closing c JOIN report r ON r.seq = c.report" + Same(source, "r", "c") +
        " JOIN report_ecr e ON e.report = c.report AND e.ecr = c.ecr" + Same(source, "e", "c") +
        frame.Where + " ORDER BY 1, c.ecr, c.closing";
    auto rows = source.Run(sql, frame.Params);
    if (auto* error = std::get_if<std::string>(&rows)) return *error;
    HistoryTable table;
    table.Columns = {{"station", Type::Text, true},
                     {"ecr", Type::Integer, true},
                     {"closing", Type::Integer, true},
                     {"time", Type::Text},
                     {"kind", Type::Text},
                     {"total", Type::Amount}};
    for (auto& row : std::get<ResultRows>(rows)) {
        int decimals = 0;
        std::from_chars(row[5]->data(), row[5]->data() + row[5]->size(), decimals);
        table.Rows.push_back({row[0], row[1], row[2], row[3], row[4],
                              row[6] ? std::optional(MinorUnitsText(*row[6], decimals))
                                     : std::optional(MinorUnitsText("0", decimals))});
    }
    return table;
}

// Rows as the engine gave them (station, ecr, period, decimals, then the
// kind's columns) made ready to print.
HistoryTable Answer(const KindSpec& spec, const ResultRows& rows) {
    HistoryTable table;
    table.Columns = {
        {"station", Type::Text, true}, {"ecr", Type::Integer, true}, {"period", Type::Text, true}};
    for (const Part& part : spec.Parts)
        table.Columns.push_back({part.Name, part.Kind, part.Grouped});
    for (const auto& row : rows) {
        int decimals = 0;
        if (row[3]) std::from_chars(row[3]->data(), row[3]->data() + row[3]->size(), decimals);
        std::vector<std::optional<std::string>> values = {row[0], row[1], row[2]};
        for (std::size_t i = 0; i < spec.Parts.size(); ++i) {
            std::optional<std::string> value = row[4 + i];
            if (value && spec.Parts[i].Kind == Type::Amount)
                value = MinorUnitsText(*value, decimals);
            else if (value && spec.Parts[i].Kind == Type::Quantity)
                value = MinorUnitsText(*value, 3);
            values.push_back(std::move(value));
        }
        table.Rows.push_back(std::move(values));
    }
    return table;
}

// "2026-12" -> "2027-01", and back.
std::string MonthAfter(const std::string& month, int step) {
    int year = std::stoi(month.substr(0, 4)), number = std::stoi(month.substr(5, 2)) + step;
    if (number > 12) number = 1, ++year;
    if (number < 1) number = 12, --year;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d", year, number);
    return text;
}

bool IsLastDayOfMonth(const std::string& day) {
    static constexpr int Lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int year = std::stoi(day.substr(0, 4)), month = std::stoi(day.substr(5, 2));
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return std::stoi(day.substr(8, 2)) == Lengths[month - 1] + (month == 2 && leap ? 1 : 0);
}

// SQL of a row's period: the table's period column, or the span asked for.
// `bookings`: the table is a server's bookings, which work their periods
// out from their day.
std::string PeriodSql(const HistoryQuery& query, const std::string& table, bool bookings = false) {
    const char* column = PeriodColumn(query.By);
    if (column && bookings) return HistorySchema::ServerColumnSql("booking", column, table);
    return column ? table + "." + column
                  : Quoted(query.From + (query.From == query.To ? "" : "/" + query.To));
}

// The months of the period wholly asked for and summed (before `cut`), or
// nothing.
std::optional<std::pair<std::string, std::string>> SummedMonths(const HistoryQuery& query,
                                                                const std::string& cut) {
    if (cut.empty() || query.By == HistoryGrouping::Day || query.By == HistoryGrouping::Week)
        return std::nullopt;
    std::string first = query.From.substr(0, 7), last = query.To.substr(0, 7);
    if (query.From.substr(8) != "01") first = MonthAfter(first, 1);
    if (!IsLastDayOfMonth(query.To)) last = MonthAfter(last, -1);
    if (last >= cut) last = MonthAfter(cut, -1);
    if (first > last) return std::nullopt;
    return std::pair{first, last};
}

// The last mark of each level of a station's sums (see ArticleSums.cpp):
// after a mark (upto, cut) the sums hold every row with seq <= upto and a
// period before cut.
using SumMarks = std::map<std::string, std::pair<std::string, std::string>>;

// One station's part of an answer from the sums: each part a
// `SELECT station, period, <the kind's columns>, decimals` of the sums or of
// the rows they do not hold yet, each read by a range of an index.
struct StationSums {
    const std::string& Station;
    bool OnServer;
    const SumMarks& Marks;
    const HistoryQuery& Query;

    // `bookings`: `table` is the bookings.
    std::string Select(const char* table, bool bookings = false) const {
        return "SELECT " + Quoted(Station) + " AS station, " +
               PeriodSql(Query, table, OnServer && bookings) + " AS period, ";
    }
    std::string Of(const char* table) const {
        return OnServer ? std::string(" AND ") + table + ".station = " + Quoted(Station)
                        : std::string();
    }
    std::string Same(const char* a, const char* b) const {
        return OnServer ? std::string(" AND ") + a + ".station = " + b + ".station" : std::string();
    }
    // (upto, cut) of a level; ("0", "") where there is none yet.
    std::pair<std::string, std::string> Mark(const char* level) const {
        const auto found = Marks.find(level);
        return found == Marks.end() ? std::pair<std::string, std::string>{"0", ""} : found->second;
    }
    // The rows past a mark are few and found by their seq; SQLite, without
    // statistics, would rather walk an index over the whole period, so it is
    // told not to (a unary + hides a column from its indexes). The server
    // weighs its own statistics.
    std::string ByRowsOnly() const { return OnServer ? "" : "+"; }
};

// The shop's articles: months wholly asked for from the month sums, the
// other days from the day sums, and the bookings no sum holds yet.
void ArticleParts(const StationSums& s, std::vector<std::string>& parts) {
    const HistoryQuery& query = s.Query;
    const std::string from = Quoted(query.From), to = Quoted(query.To);
    const auto [dayUpto, dayCut] = s.Mark("day");
    const auto [monthUpto, monthCut] = s.Mark("month");
    const std::string sums = "code, name, qty, amount, decimals";
    if (const auto months = SummedMonths(query, monthCut)) {
        const auto& [first, last] = *months;
        const std::string between = Quoted(first) + " AND " + Quoted(last);
        parts.push_back(s.Select("m") + sums + " FROM article_month m WHERE m.month BETWEEN " +
                        between + s.Of("m"));
        const std::string before = "day >= " + from + " AND day < " + Quoted(first + "-01");
        const std::string after =
            "day >= " + Quoted(MonthAfter(last, 1) + "-01") + " AND day <= " + to;
        parts.push_back(s.Select("d") + sums + " FROM article_day d WHERE d." + before +
                        DaySeqs(s.OnServer, "article_day", "d", before) + s.Of("d"));
        parts.push_back(s.Select("d") + sums + " FROM article_day d WHERE d." + after +
                        DaySeqs(s.OnServer, "article_day", "d", after) + s.Of("d"));
        parts.push_back(s.Select("d") + sums + " FROM article_day d WHERE d.seq > " + monthUpto +
                        " AND " + s.ByRowsOnly() + "d.month BETWEEN " + between + s.Of("d"));
    } else {
        const std::string days = "day BETWEEN " + from + " AND " + to;
        parts.push_back(s.Select("d") + sums + " FROM article_day d WHERE d." + days +
                        DaySeqs(s.OnServer, "article_day", "d", days) + s.Of("d"));
    }
    const std::string bookings =
        "t.code, t.name, CASE WHEN t.kind = 'void' THEN -t.qty ELSE t.qty END, CASE WHEN "
        "t.kind = 'void' THEN -t.amount ELSE t.amount END, t.decimals FROM booking t WHERE ";
    const std::string first = dayCut > query.From ? Quoted(dayCut) : from;
    parts.push_back(s.Select("t", true) + bookings + "t.day >= " + first + " AND t.day <= " + to +
                    DaySeqs(s.OnServer, "booking", "t", "day >= " + first + " AND day <= " + to,
                            Quoted(s.Station)) +
                    s.Of("t"));
    const std::string day = s.ByRowsOnly() + "t.day";
    parts.push_back(s.Select("t", true) + bookings + "t.seq > " + dayUpto + " AND " + day +
                    " >= " + from + " AND " + day + " <= " + to + " AND " + day + " < " +
                    Quoted(dayCut) + s.Of("t"));
}

// The shop's PLUs: the month sums of the whole months asked for, and the
// closings' rows the sums do not hold (other days, and closings archived
// after the sums were made).
// The month sums of PLUs from `first` to `last`, as one part of an answer.
std::string PluMonths(const StationSums& s, const std::string& first, const std::string& last) {
    return s.Select("m") +
           "m.plu, m.code, m.name, m.qty, m.amount, m.decimals FROM "
           "plu_month m WHERE m.month BETWEEN " +
           Quoted(first) + " AND " + Quoted(last) + s.Of("m");
}

void PluParts(const StationSums& s, std::vector<std::string>& parts) {
    const HistoryQuery& query = s.Query;
    if (s.Marks.count("plu_day") != 0) {
        // The month sums of the whole months asked for, and the shop's PLUs
        // of each closing (plu_day) the month sums do not hold.
        const auto [upto, cut] = s.Mark("plu_day");
        const std::string sums =
            "d.plu, d.code, d.name, d.qty, d.amount, d.decimals FROM plu_day d WHERE ";
        const std::string from = Quoted(query.From), to = Quoted(query.To);
        const auto months = SummedMonths(query, cut);
        const auto inDays = [&](const std::string& days) {
            return "d." + days + DaySeqs(s.OnServer, "plu_day", "d", days) + s.Of("d");
        };
        if (!months) {
            parts.push_back(s.Select("d") + sums + inDays("day BETWEEN " + from + " AND " + to));
            return;
        }
        const auto& [first, last] = *months;
        parts.push_back(PluMonths(s, first, last));
        parts.push_back(s.Select("d") + sums +
                        inDays("day >= " + from + " AND day < " + Quoted(first + "-01")));
        parts.push_back(
            s.Select("d") + sums +
            inDays("day >= " + Quoted(MonthAfter(last, 1) + "-01") + " AND day <= " + to));
        parts.push_back(s.Select("d") + sums + "d.seq > " + upto + " AND " + s.ByRowsOnly() +
                        "d.day BETWEEN " + Quoted(first + "-01") + " AND " + Quoted(last + "-31") +
                        s.Of("d"));
        return;
    }
    // A station of before plu_day: the month sums as the marks of level
    // "plu" tell, and its closings' rows.
    const auto [upto, cut] = s.Mark("plu");
    const std::string rows =
        s.Select("r") +
        "p.plu, p.code, p.name, p.qty, p.amount, e.decimals FROM report r JOIN closing c ON "
        "c.report = r.seq" +
        s.Same("c", "r") + " JOIN plu p ON p.report = c.report AND p.ecr = c.ecr" +
        s.Same("p", "c") + " JOIN report_ecr e ON e.report = c.report AND e.ecr = c.ecr" +
        s.Same("e", "c") + " WHERE ";
    const std::string from = Quoted(query.From), to = Quoted(query.To);
    const auto months = SummedMonths(query, cut);
    if (!months) {
        parts.push_back(rows + "r.day BETWEEN " + from + " AND " + to + s.Of("r"));
        return;
    }
    const auto& [first, last] = *months;
    parts.push_back(PluMonths(s, first, last));
    parts.push_back(rows + "r.day >= " + from + " AND r.day < " + Quoted(first + "-01") +
                    s.Of("r"));
    parts.push_back(rows + "r.day >= " + Quoted(MonthAfter(last, 1) + "-01") +
                    " AND r.day <= " + to + s.Of("r"));
    // Closings archived after the sums were made, found by their seq.
    parts.push_back(rows + "c.seq > " + upto + " AND " + s.ByRowsOnly() + "r.month BETWEEN " +
                    Quoted(first) + " AND " + Quoted(last) + s.Of("r"));
}

// The kinds answered from the stations' sums for the whole shop.
struct SumsSpec {
    HistoryKind Kind;
    const char* Stations; // the table that holds a row of each station that has any
    const char* Columns;  // after station, register, period and decimals
    const char* Key;      // a row per period and this
    bool BestSoldFirst;   // rows by amount (or, with Bottom, worst first), else by key
    void (*Parts)(const StationSums&, std::vector<std::string>&);
};

const SumsSpec SumsSpecs[] = {
    {HistoryKind::Articles, "journal", "code, max(name), sum(qty), sum(amount)", "code", true,
     ArticleParts},
    {HistoryKind::Plu, "closing", "plu, max(code), max(name), sum(qty), sum(amount)", "plu", false,
     PluParts},
};

std::variant<HistoryTable, std::string> FromSums(HistorySource& source, const HistoryQuery& query,
                                                 const SumsSpec& spec) {
    const bool onServer = source.HoldsStations();
    // Each station's last marks; a station whose rows were never summed has
    // none and is read from its rows alone.
    std::map<std::string, SumMarks> stations;
    if (onServer) {
        const std::string known = std::string("SELECT DISTINCT station FROM ") + spec.Stations;
        auto rows = source.Run(query.Station.empty() ? known : known + " WHERE station = $1",
                               query.Station.empty() ? std::vector<std::string>{}
                                                     : std::vector<std::string>{query.Station});
        if (auto* error = std::get_if<std::string>(&rows)) return *error;
        for (const auto& row : std::get<ResultRows>(rows))
            stations[*row[0]];
    } else {
        stations[source.StationName()];
    }
    auto marks = source.Run(
        onServer ? "SELECT station, level, upto, cut FROM sum_mark WHERE (station, seq) IN (SELECT "
                   "station, max(seq) FROM sum_mark GROUP BY station, level)"
                 : "SELECT '', level, upto, cut FROM sum_mark WHERE seq IN (SELECT max(seq) FROM "
                   "sum_mark GROUP BY level)",
        {});
    if (auto* error = std::get_if<std::string>(&marks)) return *error;
    for (const auto& row : std::get<ResultRows>(marks)) {
        const auto found = stations.find(onServer ? *row[0] : source.StationName());
        if (found != stations.end()) found->second[*row[1]] = {*row[2], *row[3]};
    }
    std::vector<std::string> parts;
    for (const auto& [station, stationMarks] : stations)
        spec.Parts(StationSums{station, onServer, stationMarks, query}, parts);
    if (parts.empty()) return Answer(Spec(spec.Kind), {});
    std::string sql =
        std::string("SELECT station, NULL, period, max(decimals), ") + spec.Columns + " FROM (";
    for (std::size_t i = 0; i < parts.size(); ++i)
        sql += (i ? " UNION ALL " : "") + parts[i];
    sql += std::string(") sums GROUP BY station, period, ") + spec.Key +
           " ORDER BY station, period, " +
           (spec.BestSoldFirst ? std::string("8 ") + (query.Bottom ? "ASC" : "DESC") + ", " : "") +
           spec.Key;
    auto rows = source.Run(sql, {});
    if (auto* error = std::get_if<std::string>(&rows)) return *error;
    return Answer(Spec(spec.Kind), std::get<ResultRows>(rows));
}

} // namespace

const char* HistoryKindWord(HistoryKind kind) {
    switch (kind) {
    case HistoryKind::Totals:
        return "totals";
    case HistoryKind::Tenders:
        return "tenders";
    case HistoryKind::Departments:
        return "departments";
    case HistoryKind::Plu:
        return "plu";
    case HistoryKind::Articles:
        return "articles";
    case HistoryKind::Cashiers:
        return "cashiers";
    case HistoryKind::Hours:
        return "hours";
    case HistoryKind::Closings:
        return "closings";
    case HistoryKind::Bookings:
        return "bookings";
    }
    return "";
}

std::optional<HistoryKind> HistoryKindFromWord(const std::string& word) {
    for (int k = 0; k <= static_cast<int>(HistoryKind::Bookings); ++k)
        if (word == HistoryKindWord(static_cast<HistoryKind>(k)))
            return static_cast<HistoryKind>(k);
    return std::nullopt;
}

std::optional<HistoryGrouping> HistoryGroupingFromWord(const std::string& word) {
    for (auto by : {HistoryGrouping::Day, HistoryGrouping::Week, HistoryGrouping::Month,
                    HistoryGrouping::Year})
        if (word == PeriodColumn(by)) return by;
    return std::nullopt;
}

std::string MinorUnitsText(const std::string& integer, int decimals) {
    std::string digits = integer;
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.erase(0, 1);
    if (decimals <= 0) return (negative && digits != "0" ? "-" : "") + digits;
    if (digits.size() <= static_cast<std::size_t>(decimals))
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    return (negative && !zero ? "-" : "") + digits;
}

namespace {

// --top N: the N rows of largest amount (--bottom: smallest) of each station,
// register and period apart, largest first; a row's amount is its main
// figure (net, else amount, else total).
void KeepTop(HistoryTable& table, int top, bool bottom) {
    std::vector<std::size_t> group;
    int figure = -1;
    for (std::size_t i = 0; i < table.Columns.size(); ++i) {
        const std::string& name = table.Columns[i].Name;
        if (name == "station" || name == "ecr" || name == "period") group.push_back(i);
    }
    for (const char* name : {"net", "amount", "total"})
        for (std::size_t i = 0; i < table.Columns.size() && figure < 0; ++i)
            if (table.Columns[i].Name == name) figure = static_cast<int>(i);
    if (figure < 0) return;
    const auto amount = [&](const std::vector<std::optional<std::string>>& row) {
        const auto& value = row[static_cast<std::size_t>(figure)];
        return value ? std::strtold(value->c_str(), nullptr) : 0.0L;
    };
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::vector<std::optional<std::string>>>> groups;
    for (auto& row : table.Rows) {
        std::string key;
        for (std::size_t i : group)
            key += row[i].value_or("") + '\x1F';
        auto [at, fresh] = groups.try_emplace(key);
        if (fresh) order.push_back(key);
        at->second.push_back(std::move(row));
    }
    table.Rows.clear();
    for (const std::string& key : order) {
        auto& rows = groups[key];
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
            return bottom ? amount(a) < amount(b) : amount(a) > amount(b);
        });
        if (rows.size() > static_cast<std::size_t>(top)) rows.resize(static_cast<std::size_t>(top));
        for (auto& row : rows)
            table.Rows.push_back(std::move(row));
    }
}

std::variant<HistoryTable, std::string> RunRows(HistorySource& source, const HistoryQuery& query);

std::variant<HistoryTable, std::string> RunOnKeys(HistorySource& source,
                                                  const HistoryQuery& query) {
    if (query.Compare) return CompareWithPeriodBefore(source, query);
    auto answer = RunRows(source, query);
    if (auto* table = std::get_if<HistoryTable>(&answer); table && query.Top > 0)
        KeepTop(*table, query.Top, query.Bottom);
    return answer;
}

std::variant<HistoryTable, std::string> RunRows(HistorySource& source, const HistoryQuery& query) {
    if (query.Compare) return CompareWithPeriodBefore(source, query);
    if (query.Kind == HistoryKind::Closings) return Closings(source, query);
    // Each station sums its bookings for the shop; a register alone is read
    // from the bookings.
    if (query.Ecrs.empty())
        for (const SumsSpec& sums : SumsSpecs)
            if (sums.Kind == query.Kind) return FromSums(source, query, sums);
    const KindSpec& spec = Spec(query.Kind);
    // The bookings carry their own period columns; the figures of a closing
    // take those of their report.
    const char* dated = spec.FromBookings ? "t" : "r";
    const Frame frame = FrameOf(source, query, dated, "t.ecr", "t");
    const char* periodColumn = PeriodColumn(query.By);
    const std::string period = PeriodSql(query, dated, source.HoldsStations() && spec.FromBookings);
    const std::string ecr = query.Ecrs.empty() ? "NULL" : "t.ecr";
    std::string select =
        "SELECT " + frame.Station + ", " + ecr + ", " + period + ", " + spec.Decimals;
    std::string group = " GROUP BY 1";
    if (!query.Ecrs.empty()) group += ", t.ecr";
    if (periodColumn) group += ", " + period;
    // A server's bookings keep no hour of their own: it is worked out from
    // the stamp, as the period is.
    const bool serverBookings = spec.FromBookings && source.HoldsStations();
    const auto onServer = [&](std::string sql) {
        if (!serverBookings) return sql;
        const std::string hour = HistorySchema::ServerColumnSql("booking", "hour", "t");
        for (std::size_t at = sql.find("t.hour"); at != std::string::npos;
             at = sql.find("t.hour", at + hour.size()))
            sql.replace(at, 6, hour);
        return sql;
    };
    for (const Part& part : spec.Parts) {
        select += ", " + onServer(part.Sql);
        if (part.Grouped) group += ", " + onServer(part.Sql);
    }
    std::string from = std::string(" FROM ") + spec.Table + " t";
    if (!spec.FromBookings)
        from +=
            " JOIN closing c ON c.report = t.report AND c.ecr = t.ecr" + Same(source, "c", "t") +
            " JOIN report r ON r.seq = t.report" + Same(source, "r", "t") +
            " JOIN report_ecr e ON e.report = t.report AND e.ecr = t.ecr" + Same(source, "e", "t");
    std::string order = " ORDER BY 1";
    if (periodColumn) order += ", " + period;
    if (!query.Ecrs.empty()) order += ", t.ecr";
    order += query.Bottom && query.Kind == HistoryKind::Articles ? ", 8 ASC, t.code"
                                                                 : onServer(spec.Order);
    const std::string days =
        spec.FromBookings ? DaySeqs(source.HoldsStations(), "booking", "t", "day BETWEEN $1 AND $2",
                                    query.Station.empty() ? std::string() : std::string("$3"))
                          : std::string();
    auto rows = source.Run(select + from + frame.Where + days + group + order, frame.Params);
    if (auto* error = std::get_if<std::string>(&rows)) return *error;

    return Answer(spec, std::get<ResultRows>(rows));
}

// A server keys each station's rows by its own number for the station's
// identity; people know a station by its label. The label shows the rows
// (with the identity too where two stations share one), and names a station
// to --station as well as its identity does.
struct StationLabels {
    struct Known {
        std::string Identity, Label;
    };
    std::map<std::string, Known> ByKey;
    std::map<std::string, std::string> ByIdentity;   // the key
    std::multimap<std::string, std::string> ByLabel; // the key
};

std::variant<StationLabels, std::string> ReadLabels(HistorySource& source) {
    auto rows = source.Run("SELECT station, identity, name FROM station", {});
    if (auto* error = std::get_if<std::string>(&rows)) return *error;
    StationLabels labels;
    for (const auto& row : std::get<ResultRows>(rows)) {
        labels.ByKey[*row[0]] = {*row[1], *row[2]};
        labels.ByIdentity[*row[1]] = *row[0];
        labels.ByLabel.emplace(*row[2], *row[0]);
    }
    return labels;
}

} // namespace

std::optional<std::string> ServerStationKey(HistorySource& source, const std::string& station,
                                            std::string& key) {
    auto read = ReadLabels(source);
    if (auto* error = std::get_if<std::string>(&read)) return *error;
    const StationLabels& labels = std::get<StationLabels>(read);
    // A station the server does not know holds no rows there.
    key = "0";
    if (const auto found = labels.ByIdentity.find(station); found != labels.ByIdentity.end()) {
        key = found->second;
        return std::nullopt;
    }
    const auto [first, last] = labels.ByLabel.equal_range(station);
    if (first == last) return std::nullopt;
    if (std::next(first) == last) {
        key = first->second;
        return std::nullopt;
    }
    std::string ids;
    for (auto at = first; at != last; ++at)
        ids += (ids.empty() ? "" : ", ") + labels.ByKey.at(at->second).Identity;
    return "several stations are named " + station + " (" + ids +
           "): name one by its identity, --station ID";
}

std::variant<HistoryTable, std::string> RunHistoryQuery(HistorySource& source,
                                                        const HistoryQuery& query) {
    // A comparison asks its two periods here again, each keyed and labelled.
    if (!source.HoldsStations() || query.Compare) return RunOnKeys(source, query);
    auto read = ReadLabels(source);
    if (auto* error = std::get_if<std::string>(&read)) return *error;
    const StationLabels& labels = std::get<StationLabels>(read);
    HistoryQuery keyed = query;
    if (!query.Station.empty()) {
        if (auto error = ServerStationKey(source, query.Station, keyed.Station)) return *error;
    }
    auto answer = RunOnKeys(source, keyed);
    if (auto* table = std::get_if<HistoryTable>(&answer)) {
        for (auto& row : table->Rows) {
            if (row.empty() || !row[0]) continue;
            const auto found = labels.ByKey.find(*row[0]);
            if (found == labels.ByKey.end()) continue;
            const auto& [identity, label] = found->second;
            row[0] = labels.ByLabel.count(label) > 1 ? label + " (" + identity + ")" : label;
        }
        std::stable_sort(table->Rows.begin(), table->Rows.end(), [](const auto& a, const auto& b) {
            return a.empty() || b.empty() ? false : a[0] < b[0];
        });
    }
    return answer;
}

std::optional<std::string>
RunHistoryQueryInParts(HistorySource& source, const HistoryQuery& query,
                       const std::function<void(const HistoryTable& part)>& part) {
    const bool byMonths =
        (query.By == HistoryGrouping::Day || query.By == HistoryGrouping::Month) &&
        !query.Compare && query.Kind != HistoryKind::Closings &&
        (!source.HoldsStations() || !query.Station.empty()) && IsIsoDate(query.From) &&
        IsIsoDate(query.To) && query.From.substr(0, 7) < query.To.substr(0, 7);
    if (!byMonths) {
        auto answer = RunHistoryQuery(source, query);
        if (auto* error = std::get_if<std::string>(&answer)) return *error;
        part(std::get<HistoryTable>(answer));
        return std::nullopt;
    }
    // Each month apart: its periods (days or the month) are all in it, and
    // --top keeps the best of each period.
    HistoryQuery month = query;
    for (std::string from = query.From; from <= query.To;
         from = MonthAfter(from.substr(0, 7), 1) + "-01") {
        std::string to = from.substr(0, 7) + "-31";
        while (!IsIsoDate(to))
            to = to.substr(0, 8) + std::to_string(std::stoi(to.substr(8)) - 1);
        month.From = from;
        month.To = std::min(to, query.To);
        auto answer = RunHistoryQuery(source, month);
        if (auto* error = std::get_if<std::string>(&answer)) return *error;
        part(std::get<HistoryTable>(answer));
    }
    return std::nullopt;
}
