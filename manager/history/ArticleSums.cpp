// The station's sums of its bookings per article, by day and by month, for
// the whole shop: a year's question reads some tens of thousands of sums
// instead of millions of bookings. Sums are only added, each over bookings
// no sum held yet: a mark (upto, cut) says that every row with seq <= upto
// and a day (month) before cut is in the sums, so what is not is found by
// two range reads (seq > upto, or day >= cut) and a late booking is never
// lost nor counted twice.
#include "history/HistorySchema.h"
#include "history/HistoryStore.h"
#include "history/SqliteStatement.h"

#include <sqlite3.h>

namespace {

struct Mark {
    int64_t Upto = 0;
    std::string Cut;
};

// A read that fails (a damaged page) is told as such, never taken for "no
// rows": the caller gives up the sums rather than building them on it.
bool LastMark(sqlite3* db, const char* level, Mark& mark) {
    SqliteStatement read(db, "SELECT upto, cut FROM sum_mark WHERE level = $1 ORDER BY seq DESC "
                             "LIMIT 1");
    read.Bind(1, std::string_view(level));
    mark = {};
    const int step = read.Step();
    if (step == SQLITE_ROW) mark = {read.Integer(0), read.Text(1)};
    return step == SQLITE_ROW || step == SQLITE_DONE;
}

// The one value of `sql`: nothing when it is NULL; false when the read failed.
bool OneText(sqlite3* db, const char* sql, std::optional<std::string>& value) {
    SqliteStatement read(db, sql);
    value.reset();
    const int step = read.Step();
    if (step == SQLITE_ROW && !read.IsNull(0)) value = read.Text(0);
    return step == SQLITE_ROW || step == SQLITE_DONE;
}

bool OneInteger(sqlite3* db, const char* sql, int64_t& value) {
    SqliteStatement read(db, sql);
    value = 0;
    const int step = read.Step();
    if (step == SQLITE_ROW) value = read.Integer(0);
    return step == SQLITE_ROW || step == SQLITE_DONE;
}

} // namespace

std::optional<FileError> HistoryStore::UpdateArticleSums() {
    const auto unread = [&] { return Error("the sums of the bookings could not be kept"); };
    // Days before the last booked one are over.
    Mark days;
    std::optional<std::string> lastDay;
    if (!LastMark(db_, "day", days) ||
        !OneText(db_, "SELECT max(day) FROM day_seq WHERE tbl = 'booking'", lastDay))
        return unread();
    if (lastDay && *lastDay > days.Cut) {
        int64_t upto = 0;
        if (!OneInteger(db_, "SELECT coalesce(max(seq), 0) FROM booking", upto)) return unread();
        const char* signedQty = "CASE WHEN kind = 'void' THEN -qty ELSE qty END";
        const char* signedAmount = "CASE WHEN kind = 'void' THEN -amount ELSE amount END";
        const std::string columns = std::string("day, code, name, ") + signedQty + " AS qty, " +
                                    signedAmount + " AS amount, decimals";
        SqliteStatement sum(
            db_, "INSERT INTO article_day (day, code_number, code_text, name, qty, amount, "
                 "decimals) SELECT day, " +
                     HistorySchema::CodeNumberSql("code") + ", " +
                     HistorySchema::CodeTextSql("code") +
                     ", max(name), sum(qty), sum(amount), max(decimals) FROM (SELECT " + columns +
                     " FROM booking WHERE day >= $1 AND day < $2 AND seq <= $3 AND seq >= "
                     "(SELECT coalesce(min(first), 0) FROM day_seq WHERE tbl = 'booking' AND day "
                     ">= $1 AND day < $2) UNION ALL SELECT " +
                     columns +
                     " FROM booking WHERE seq > $4 AND seq <= $3 AND day < $1) GROUP BY day, code");
        auto before = LargestSeq("article_day");
        if (std::holds_alternative<FileError>(before)) return unread();
        sum.Bind(1, days.Cut);
        sum.Bind(2, *lastDay);
        sum.Bind(3, upto);
        sum.Bind(4, days.Upto);
        if (sum.Step() != SQLITE_DONE) return Error("the sums of the bookings could not be kept");
        if (auto error = NoteDays("article_day", std::get<int64_t>(before))) return error;
        SqliteStatement mark(db_, "INSERT INTO sum_mark (level, upto, cut) VALUES ('day', $1, $2)");
        mark.Bind(1, upto);
        mark.Bind(2, *lastDay);
        if (mark.Step() != SQLITE_DONE) return Error("the sums of the bookings could not be kept");
    }
    // Months before the one of the day sums' cut are summed whole.
    Mark dayMark, months;
    if (!LastMark(db_, "day", dayMark) || !LastMark(db_, "month", months)) return unread();
    const std::string monthCut = dayMark.Cut.substr(0, 7);
    if (monthCut.size() == 7 && monthCut > months.Cut) {
        int64_t upto = 0;
        if (!OneInteger(db_, "SELECT coalesce(max(seq), 0) FROM article_day", upto))
            return unread();
        if (upto == 0) return std::nullopt;
        // The months by their days, which an index finds.
        const std::string columns = "month, year, code, name, qty, amount, decimals";
        SqliteStatement sum(
            db_, "INSERT INTO article_month (month, year, code, name, qty, amount, decimals) "
                 "SELECT month, max(year), code, max(name), sum(qty), sum(amount), max(decimals) "
                 "FROM (SELECT " +
                     columns +
                     " FROM article_day WHERE day >= $1 AND day < $2 AND seq <= $3 AND seq >= "
                     "(SELECT coalesce(min(first), 0) FROM day_seq WHERE tbl = 'article_day' AND "
                     "day >= $1 AND day < $2) UNION ALL SELECT " +
                     columns +
                     " FROM article_day WHERE seq > $4 AND seq <= $3 AND day < $1) GROUP BY "
                     "month, code");
        sum.Bind(1, months.Cut.empty() ? std::string() : months.Cut + "-01");
        sum.Bind(2, monthCut + "-01");
        sum.Bind(3, upto);
        sum.Bind(4, months.Upto);
        if (sum.Step() != SQLITE_DONE) return Error("the sums of the bookings could not be kept");
        SqliteStatement mark(db_,
                             "INSERT INTO sum_mark (level, upto, cut) VALUES ('month', $1, $2)");
        mark.Bind(1, upto);
        mark.Bind(2, monthCut);
        if (mark.Step() != SQLITE_DONE) return Error("the sums of the bookings could not be kept");
    }
    return std::nullopt;
}

std::optional<FileError> HistoryStore::UpdatePluSums() {
    // The shop's PLUs of each closing (plu_day, written with it) of the
    // months before the last closing's month, summed by month: a year's PLUs
    // in some tens of thousands of rows.
    const auto unread = [&] { return Error("the sums of the PLUs could not be kept"); };
    Mark mark;
    std::optional<std::string> lastDay;
    {
        // Until the first mark of its level, the queries take the month sums
        // as the marks of level "plu" (of a file of before plu_day) tell; a
        // mark of nothing summed puts them on plu_day's own.
        SqliteStatement any(db_, "SELECT count(*) FROM sum_mark WHERE level = 'plu_day'");
        if (any.Step() != SQLITE_ROW) return unread();
        if (any.Integer(0) == 0 &&
            Exec("INSERT INTO sum_mark (level, upto, cut) SELECT 'plu_day', 0, '' WHERE NOT "
                 "EXISTS (SELECT 1 FROM sum_mark WHERE level = 'plu')"))
            return unread();
    }
    if (!LastMark(db_, "plu_day", mark) ||
        !OneText(db_, "SELECT max(day) FROM day_seq WHERE tbl = 'plu_day'", lastDay))
        return unread();
    if (!lastDay || lastDay->size() < 7 || lastDay->substr(0, 7) <= mark.Cut) return std::nullopt;
    const std::string lastMonth = lastDay->substr(0, 7);
    int64_t upto = 0;
    if (!OneInteger(db_, "SELECT coalesce(max(seq), 0) FROM plu_day", upto)) return unread();
    const std::string columns = "month, year, plu, code, name, qty, amount, decimals";
    SqliteStatement sum(
        db_, "INSERT INTO plu_month (month, year, plu, code, name, qty, amount, decimals) SELECT "
             "month, max(year), plu, max(code), max(name), sum(qty), sum(amount), max(decimals) "
             "FROM (SELECT " +
                 columns +
                 " FROM plu_day WHERE day >= $1 AND day < $2 AND seq <= $3 AND seq >= (SELECT "
                 "coalesce(min(first), 0) FROM day_seq WHERE tbl = 'plu_day' AND day >= $1 AND "
                 "day < $2) UNION ALL SELECT " +
                 columns +
                 " FROM plu_day WHERE seq > $4 AND seq <= $3 AND day < $1) GROUP BY month, plu");
    sum.Bind(1, mark.Cut.empty() ? std::string() : mark.Cut + "-01");
    sum.Bind(2, lastMonth + "-01");
    sum.Bind(3, upto);
    sum.Bind(4, mark.Upto);
    if (sum.Step() != SQLITE_DONE) return Error("the sums of the PLUs could not be kept");
    SqliteStatement add(db_, "INSERT INTO sum_mark (level, upto, cut) VALUES ('plu_day', $1, $2)");
    add.Bind(1, upto);
    add.Bind(2, lastMonth);
    if (add.Step() != SQLITE_DONE) return Error("the sums of the PLUs could not be kept");
    return std::nullopt;
}

std::optional<FileError> HistoryStore::UpdateSums() {
    if (auto error = Exec("BEGIN IMMEDIATE")) return error;
    if (auto error = UpdatePluSums()) return Rollback(*error);
    if (auto error = UpdateArticleSums()) return Rollback(*error);
    if (auto error = Exec("COMMIT")) return Rollback(*error);
    return std::nullopt;
}
