// The station's rows as an upload reads them: a year of bookings is millions
// of rows, and SQLite works out a booking's periods from its stored time for
// each virtual column apart (the time stamp seven times over), which took
// most of a sync's time. Here each row's stored columns are read as they are
// and its periods and code worked out once, as the columns' SQL does
// (HistorySchema), without copying a value.
#include "history/HistorySchema.h"
#include "history/HistoryStore.h"
#include "history/PeriodKeys.h"
#include "history/SqliteStatement.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Where an upload takes a column's value from.
enum class Source { Stored, Code, Qty, Price, Kind, Stamp, Day, Week, Month, Year, Weekday, Hour };

// The worked-out columns this reader knows, by name; a table with another is
// read through SQLite's own columns.
std::optional<Source> SourceOf(const HistorySchema::Column& column) {
    if (column.Derived.empty()) return Source::Stored;
    static const std::pair<const char*, Source> Known[] = {
        {"code", Source::Code},       {"qty", Source::Qty},     {"price", Source::Price},
        {"kind", Source::Kind},       {"stamp", Source::Stamp}, {"day", Source::Day},
        {"week", Source::Week},       {"month", Source::Month}, {"year", Source::Year},
        {"weekday", Source::Weekday}, {"hour", Source::Hour}};
    for (const auto& [name, source] : Known)
        if (column.Name == name) return source;
    return std::nullopt;
}

const HistorySchema::Table* TableNamed(const std::string& name) {
    for (const auto* tables : {&HistorySchema::Tables(), &HistorySchema::StationSumTables()})
        for (const auto& table : *tables)
            if (table.Name == name) return &table;
    return nullptr;
}

// The latest moment SQLite's strftime writes with a year of four digits.
constexpr int64_t LastFourDigitYear = 253402300799;

} // namespace

std::optional<FileError>
HistoryStore::EachUploadRow(const std::string& table, int64_t afterSeq, int64_t beforeSeq,
                            const std::function<bool(std::span<const FieldView>)>& row) {
    const HistorySchema::Table* known = TableNamed(table);
    if (!known) return Error("the history holds no table " + table);
    // Every column the station stores, seq first.
    std::vector<std::string> selected = {"seq"};
    std::vector<Source> sources;
    std::vector<int> at; // a stored column's place in `selected`
    bool readable = true;
    for (const auto& column : known->Columns) {
        const auto source = SourceOf(column);
        readable = readable && source.has_value();
        sources.push_back(source.value_or(Source::Stored));
        at.push_back(-1);
        if (column.Derived.empty()) {
            at.back() = static_cast<int>(selected.size());
            selected.push_back(column.Name);
        }
    }
    for (const auto& column : known->StationOnly)
        selected.push_back(column.Name);
    const auto place = [&](const char* name) {
        for (std::size_t i = 0; i < selected.size(); ++i)
            if (selected[i] == name) return static_cast<int>(i);
        return -1;
    };
    const int time = place("time"), zone = place("zone"), stampText = place("stamp_text"),
              day = place("day"), isVoid = place("void"), codeNumber = place("code_number"),
              codeText = place("code_text"), qtyKept = place("qty_kept"),
              priceKept = place("price_kept"), amount = place("amount");
    bool periods = false;
    for (const Source source : sources)
        periods = periods || (source >= Source::Stamp);
    // A table whose worked-out columns this reader does not know is read
    // through SQLite's own.
    bool stopped = false;
    const auto bySqlite = [&](int64_t after, int64_t before) {
        std::vector<FieldView> views;
        return EachRow(
            table, after,
            [&](const std::vector<std::optional<std::string>>& values) {
                views.clear();
                for (const auto& value : values)
                    views.push_back(value ? FieldView(*value) : FieldView());
                stopped = !row(views);
                return !stopped;
            },
            before);
    };
    if (!readable) return bySqlite(afterSeq, beforeSeq);

    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < selected.size(); ++i)
        sql += (i ? ", " : "") + selected[i];
    sql += " FROM " + table + " WHERE seq > $1 AND seq < $2 ORDER BY seq";
    SqliteStatement statement(db_, sql);
    if (!statement.Prepared()) return Error("the history could not be read");
    statement.Bind(1, afterSeq);
    statement.Bind(2, beforeSeq);
    // An integer is written here rather than by SQLite, which would make
    // it text in memory of its own first.
    std::vector<std::array<char, 24>> digits(selected.size());
    const auto value = [&](int column) {
        if (column < 0) return FieldView();
        switch (statement.Type(column)) {
        case SQLITE_NULL:
            return FieldView();
        case SQLITE_INTEGER: {
            auto& text = digits[static_cast<std::size_t>(column)];
            const auto end =
                std::to_chars(text.data(), text.data() + text.size(), statement.Integer(column));
            return FieldView(
                std::string_view(text.data(), static_cast<std::size_t>(end.ptr - text.data())));
        }
        default:
            return FieldView(statement.View(column));
        }
    };
    std::vector<FieldView> values(1 + known->Columns.size());
    char stamp[32];
    std::array<char, 24> weekday{}, hour{};
    PeriodKeys keys;
    int step = 0;
    while ((step = statement.Step()) == SQLITE_ROW) {
        std::size_t stampSize = 0;
        if (periods) {
            std::optional<PeriodKeys> found;
            if (time >= 0) {
                // A booking's stamp: its clock time and offset, unless it
                // was kept as text.
                const int64_t seconds = statement.Integer(time);
                if (statement.IsNull(stampText) && !statement.IsNull(time) && seconds >= 0 &&
                    seconds <= LastFourDigitYear) {
                    const int64_t within = seconds % 86400;
                    found = PeriodKeysOfDayNumber(seconds / 86400, static_cast<int>(within / 3600));
                    // strftime('%Y-%m-%dT%H:%M:%S') and the offset "+01:00".
                    const auto two = [&](int64_t value) {
                        stamp[stampSize++] = static_cast<char>('0' + value / 10 % 10);
                        stamp[stampSize++] = static_cast<char>('0' + value % 10);
                    };
                    found->Day.copy(stamp, 10);
                    stampSize = 10;
                    stamp[stampSize++] = 'T';
                    two(within / 3600);
                    stamp[stampSize++] = ':';
                    two(within / 60 % 60);
                    stamp[stampSize++] = ':';
                    two(within % 60);
                    if (!statement.IsNull(zone)) {
                        const int64_t offset = statement.Integer(zone);
                        const int64_t minutes = offset < 0 ? -offset : offset;
                        if (minutes / 60 < 100) {
                            stamp[stampSize++] = offset < 0 ? '-' : '+';
                            two(minutes / 60);
                            stamp[stampSize++] = ':';
                            two(minutes % 60);
                        } else {
                            found.reset(); // printf's wider hours: as SQLite writes them
                        }
                    }
                }
            } else if (day >= 0) {
                if (!statement.IsNull(day))
                    if (const auto days = DayNumber(statement.View(day)))
                        found = PeriodKeysOfDayNumber(*days, 0);
            }
            if (!found) {
                // A stamp of another form, or a day that is no date: as
                // SQLite works it out.
                const int64_t seq = statement.Integer(0);
                if (auto error = bySqlite(seq - 1, seq + 1)) return error;
                if (stopped) return std::nullopt;
                continue;
            }
            keys = std::move(*found);
        }
        values[0] = value(0);
        for (std::size_t i = 0; i < sources.size(); ++i) {
            FieldView& out = values[i + 1];
            switch (sources[i]) {
            case Source::Stored:
                out = value(at[i]);
                break;
            case Source::Code:
                out = value(codeText);
                if (!out) out = value(codeNumber);
                break;
            case Source::Qty:
                out = value(qtyKept);
                if (!out) out = std::string_view("1000");
                break;
            case Source::Price:
                out = value(priceKept);
                if (!out) out = value(amount);
                break;
            case Source::Kind:
                out = std::string_view(statement.Integer(isVoid) != 0 ? "void" : "sale");
                break;
            case Source::Stamp:
                out = std::string_view(stamp, stampSize);
                break;
            case Source::Day:
                out = std::string_view(keys.Day);
                break;
            case Source::Week:
                out = std::string_view(keys.Week);
                break;
            case Source::Month:
                out = std::string_view(keys.Month);
                break;
            case Source::Year:
                out = std::string_view(keys.Year);
                break;
            case Source::Weekday: {
                const auto end =
                    std::to_chars(weekday.data(), weekday.data() + weekday.size(), keys.Weekday);
                out = std::string_view(weekday.data(),
                                       static_cast<std::size_t>(end.ptr - weekday.data()));
                break;
            }
            case Source::Hour: {
                const auto end = std::to_chars(hour.data(), hour.data() + hour.size(), keys.Hour);
                out =
                    std::string_view(hour.data(), static_cast<std::size_t>(end.ptr - hour.data()));
                break;
            }
            }
        }
        if (!row(values)) return std::nullopt;
    }
    if (step != SQLITE_DONE) return Error("the history could not be read");
    return std::nullopt;
}
