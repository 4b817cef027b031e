#include "history/HistorySchema.h"

#include <span>

namespace HistorySchema {

namespace {

using enum ColumnType;

// Version 1. A later version adds its own statements below and never edits
// these: stores already made by them are migrated, not remade.
const std::vector<Table> VersionOneTables = {
    {"report",
     {{"kind", Text},
      {"stamp", Text},
      {"day", Text},
      {"week", Text},
      {"month", Text},
      {"year", Text},
      {"weekday", Integer},
      {"text", Blob}}},
    {"report_ecr", {{"report", Integer}, {"ecr", Integer}, {"name", Text}, {"decimals", Integer}}},
    {"closing", {{"report", Integer}, {"ecr", Integer}, {"closing", Integer}}},
    {"totals",
     {{"report", Integer},
      {"ecr", Integer},
      {"gross", Integer},
      {"net", Integer},
      {"discount_count", Integer},
      {"discounts", Integer},
      {"markup_count", Integer},
      {"markups", Integer},
      {"void_count", Integer},
      {"voids", Integer},
      {"refund_count", Integer},
      {"refunds", Integer},
      {"loan", Integer},
      {"pickup", Integer},
      {"cash_count", Integer},
      {"cash", Integer}}},
    {"tender",
     {{"report", Integer},
      {"ecr", Integer},
      {"tender", Integer},
      {"label", Text},
      {"decimals", Integer},
      {"count", Integer},
      {"amount", Integer}}},
    {"hour",
     {{"report", Integer},
      {"ecr", Integer},
      {"hour", Integer},
      {"receipts", Integer},
      {"amount", Integer}}},
    {"plu",
     {{"report", Integer},
      {"ecr", Integer},
      {"plu", Integer},
      {"code", Text},
      {"name", Text},
      {"dept", Integer},
      {"qty", Integer}, // thousandths
      {"amount", Integer}}},
    {"department",
     {{"report", Integer},
      {"ecr", Integer},
      {"dept", Integer},
      {"name", Text},
      {"count", Integer},
      {"amount", Integer}}},
    {"cashier",
     {{"report", Integer},
      {"ecr", Integer},
      {"cashier", Integer},
      {"name", Text},
      {"gross", Integer},
      {"negative", Integer},
      {"net", Integer},
      {"loan", Integer},
      {"pickup", Integer},
      {"cash", Integer}}},
    // A sales journal, known by its first line (its path may change when the
    // data folder moves).
    {"journal", {{"first_line", Text}, {"path", Text}}},
    {"booking",
     {{"journal", Integer},
      {"journal_pos", Integer}, // byte offset of the line in the journal
      {"stamp", Text},
      {"day", Text},
      {"week", Text},
      {"month", Text},
      {"year", Text},
      {"weekday", Integer},
      {"hour", Integer},
      {"ecr", Integer},
      {"kind", Text}, // "sale" or "void"
      {"code", Text},
      {"name", Text},
      {"qty", Integer}, // thousandths
      {"price", Integer},
      {"amount", Integer},
      {"decimals", Integer}}},
};

// Version 2: the audit log's newest entry (its hash, its number, which is
// the count of entries, and its time) as the station found it when it
// archived a report; `recorded` is when. And the closings due: a register
// of a report about to be sent its zero message, kept before the message
// goes; its closing (and number) follows once the register has taken it.
const std::vector<Table> VersionTwoTables = {
    {"audit_mark",
     {{"hash", Text}, {"entries", Integer}, {"entry_time", Text}, {"recorded", Text}}},
    {"closing_due", {{"report", Integer}, {"ecr", Integer}, {"stamp", Text}}},
};

// Version 3: the incarnations of the station's history. `base` is the seq
// below which every row of the file is inherited; `name` the station's label
// then; `reason` why the numbering started anew.
// And the zero messages withdrawn (the register stopped asking before it
// had taken the whole message): a closing due that has neither its closing
// nor a withdrawal is numbered later, as the register took its zero.
const std::vector<Table> VersionThreeTables = {
    {"incarnation", {{"name", Text}, {"started", Text}, {"reason", Text}, {"base", Integer}}},
    {"closing_withdrawn", {{"report", Integer}, {"ecr", Integer}, {"stamp", Text}}},
};

// Version 4: the periods of a booking or a sum, worked out on the station
// from its time (or day) as PeriodKeys does, instead of stored beside it:
// a year's bookings take half the room. The SQL of each, over the column
// `day` ("2026-12-13").
std::string DaysOf(const std::string& day) {
    return "CAST(julianday(" + day + ") - 2440587.5 AS INTEGER)";
}
std::string WeekdayOf(const std::string& day) {
    return "((" + DaysOf(day) + " + 3) % 7 + 7) % 7 + 1";
}
// ISO 8601: the week (and its year) of the week's Thursday.
std::string WeekOf(const std::string& day) {
    const std::string thursday =
        "(" + DaysOf(day) + " + 4 - (" + WeekdayOf(day) + ")) * 86400, 'unixepoch'";
    return "strftime('%Y', " + thursday + ") || '-W' || printf('%02d', (CAST(strftime('%j', " +
           thursday + ") AS INTEGER) - 1) / 7 + 1)";
}

// A booking keeps its time as the seconds of the shop's clock since 1970
// (`time`) and its offset from UTC in minutes (`zone`, none when the journal
// gave none); a time stamp of another form is kept as it was (`stamp_text`).
// `void` is 1 for a void: SQLite stores 0 and 1 in no room at all. The
// quantity of one piece (1000 thousandths) and a price that is the amount
// are not kept again (`qty_kept`, `price_kept` are NULL, which takes no room).
const char* const CodeOfParts = "coalesce(code_text, CAST(code_number AS TEXT))";
const std::vector<Column> CodeParts = {{"code_number", Integer}, {"code_text", Text}};

const Table VersionFourBooking = {
    "booking",
    {{"journal", Integer},
     {"journal_pos", Integer},
     {"stamp", Text,
      "coalesce(stamp_text, strftime('%Y-%m-%dT%H:%M:%S', time, 'unixepoch') || CASE WHEN zone IS "
      "NULL THEN '' ELSE CASE WHEN zone < 0 THEN '-' ELSE '+' END || printf('%02d:%02d', abs(zone) "
      "/ 60, abs(zone) % 60) END)"},
     {"day", Text, "substr(stamp, 1, 10)"},
     // The server's bookings keep none of the periods of their day (from
     // its version 5): a year's upload writes a tenth less.
     {"week", Text, WeekOf("substr(stamp, 1, 10)"), "to_char(CAST(@day AS DATE), 'IYYY-\"W\"IW')"},
     {"month", Text, "substr(stamp, 1, 7)", "substr(@day, 1, 7)"},
     {"year", Text, "substr(stamp, 1, 4)", "substr(@day, 1, 4)"},
     {"weekday", Integer, WeekdayOf("substr(stamp, 1, 10)"),
      "CAST(extract(isodow FROM CAST(@day AS DATE)) AS BIGINT)"},
     {"hour", Integer, "CAST(substr(stamp, 12, 2) AS INTEGER)",
      "CAST(substr(@stamp, 12, 2) AS BIGINT)"},
     {"ecr", Integer},
     {"kind", Text, "CASE WHEN void THEN 'void' ELSE 'sale' END"},
     {"code", Text, CodeOfParts},
     {"name", Text},
     {"qty", Integer, "coalesce(qty_kept, 1000)"},
     {"price", Integer, "coalesce(price_kept, amount)"},
     {"amount", Integer},
     {"decimals", Integer}},
    {{"qty_kept", Integer},
     {"price_kept", Integer},
     {"time", Integer},
     {"zone", Integer},
     {"stamp_text", Text},
     {"void", Integer},
     {"code_number", Integer},
     {"code_text", Text}}};

const Table VersionFourArticleDay = {"article_day",
                                     {{"day", Text},
                                      {"week", Text, WeekOf("day")},
                                      {"month", Text, "substr(day, 1, 7)"},
                                      {"year", Text, "substr(day, 1, 4)"},
                                      {"code", Text, CodeOfParts},
                                      {"name", Text},
                                      {"qty", Integer},
                                      {"amount", Integer},
                                      {"decimals", Integer}},
                                     CodeParts};

const Table VersionFourPlu = {"plu",
                              {{"report", Integer},
                               {"ecr", Integer},
                               {"plu", Integer},
                               {"code", Text, CodeOfParts},
                               {"name", Text},
                               {"dept", Integer},
                               {"qty", Integer},
                               {"amount", Integer}},
                              CodeParts};

// The PLU rows of the closings of a report made at once, summed for the
// shop, written with the closings: a year's PLUs from the month sums and a
// month of these, never from the closings' rows.
const Table PluDay = {"plu_day",
                      {{"day", Text},
                       {"week", Text, WeekOf("day")},
                       {"month", Text, "substr(day, 1, 7)"},
                       {"year", Text, "substr(day, 1, 4)"},
                       {"plu", Integer},
                       {"code", Text, CodeOfParts},
                       {"name", Text},
                       {"qty", Integer},
                       {"amount", Integer},
                       {"decimals", Integer}},
                      CodeParts};

// Every table of the archive proper, as the current version has them.
const std::vector<Table> AllTables = [] {
    std::vector<Table> tables = VersionOneTables;
    for (Table& table : tables)
        if (table.Name == "booking")
            table = VersionFourBooking;
        else if (table.Name == "plu")
            table = VersionFourPlu;
    tables.insert(tables.end(), VersionTwoTables.begin(), VersionTwoTables.end());
    tables.insert(tables.end(), VersionThreeTables.begin(), VersionThreeTables.end());
    return tables;
}();

// A sum of the bookings of one article over a day (or a month), for the
// whole shop. What the sums hold is told by the marks: after a mark (upto,
// cut), every booking (day sum) with seq <= upto and day < cut is in them.
const std::vector<Table> VersionOneSums = {
    {"article_day",
     {{"day", Text},
      {"week", Text},
      {"month", Text},
      {"year", Text},
      {"code", Text},
      {"name", Text},
      {"qty", Integer},
      {"amount", Integer},
      {"decimals", Integer}}},
    {"article_month",
     {{"month", Text},
      {"year", Text},
      {"code", Text},
      {"name", Text},
      {"qty", Integer},
      {"amount", Integer},
      {"decimals", Integer}}},
    // The closings' PLU rows of a month, for the whole shop.
    {"plu_month",
     {{"month", Text},
      {"year", Text},
      {"plu", Integer},
      {"code", Text},
      {"name", Text},
      {"qty", Integer},
      {"amount", Integer},
      {"decimals", Integer}}},
    // level "day": upto is a booking's seq, cut a day; level "month": upto
    // is an article_day seq, cut a month; level "plu": upto is a closing's
    // seq, cut a month (until version 4); level "plu_day": upto is a
    // plu_day seq, cut a month. The last mark of a level holds.
    {"sum_mark", {{"level", Text}, {"upto", Integer}, {"cut", Text}}},
};

// The sums as the current version has them, the marks last.
const std::vector<Table> StationSums = [] {
    std::vector<Table> tables = VersionOneSums;
    tables.front() = VersionFourArticleDay;
    tables.insert(tables.end() - 1, PluDay);
    return tables;
}();

// Indexes of version 1: name, table, columns (the server puts station first).
struct Index {
    const char* Name;
    const char* Table;
    const char* Columns;
    bool Unique;
    // The server joins by hashing and scans in parallel: it keeps only the
    // indexes that hold its rows unique or find a period; each one more
    // slows the upload of a year.
    enum Place { Both, Station, Server } Where = Both;
};
const Index VersionOneIndexes[] = {
    {"report_by_day", "report", "day", false},
    {"report_ecr_of_report", "report_ecr", "report, ecr", true, Index::Station},
    {"closing_of_report", "closing", "report, ecr", true},
    {"closing_by_number", "closing", "ecr, closing", true},
    {"totals_of_report", "totals", "report, ecr", false, Index::Station},
    {"tender_of_report", "tender", "report, ecr", false, Index::Station},
    {"hour_of_report", "hour", "report, ecr", false, Index::Station},
    {"plu_of_report", "plu", "report, ecr", false, Index::Station},
    {"department_of_report", "department", "report, ecr", false, Index::Station},
    {"cashier_of_report", "cashier", "report, ecr", false, Index::Station},
    {"journal_by_first_line", "journal", "first_line", true},
    {"booking_by_line", "booking", "journal, journal_pos", true, Index::Station},
    {"booking_by_day", "booking", "day, code, qty, amount, kind, ecr", false, Index::Station},
    {"booking_on_day", "booking", "day", false, Index::Server},
};
const Index StationSumIndexes[] = {
    // Covering: a period's sums are read from the index alone.
    {"article_day_by_day", "article_day",
     "day, code, qty, amount, decimals, name, week, month, year", false},
    {"article_day_by_month", "article_day", "month", false},
    {"article_month_by_month", "article_month", "month, code, qty, amount, decimals, name, year",
     false},
    {"plu_month_by_month", "plu_month", "month, plu, qty, amount, decimals, code, name, year",
     false},
    // A closing's PLU rows, found from its report's period.
    {"report_by_month", "report", "month", false},
};

const char* SqliteType(ColumnType type) {
    switch (type) {
    case Integer:
        return "INTEGER";
    case Text:
        return "TEXT";
    case Blob:
        return "BLOB";
    }
    return "";
}

const char* PostgresType(ColumnType type) {
    switch (type) {
    case Integer:
        return "BIGINT";
    case Text:
        return "TEXT";
    case Blob:
        return "BYTEA";
    }
    return "";
}

std::string ColumnList(const Table& table, const char* (*type)(ColumnType)) {
    std::string text;
    for (const Column& column : table.Columns)
        text += ", " + column.Name + " " + type(column.Type) + " NOT NULL";
    return text;
}

// The station's columns of a table of version 4 on: those it stores, then
// those it works out.
std::string StationColumnList(const Table& table) {
    std::string text;
    for (const Column& column : table.Columns)
        if (column.Derived.empty())
            text += ", " + column.Name + " " + SqliteType(column.Type) + " NOT NULL";
    for (const Column& column : table.StationOnly)
        text += ", " + column.Name + " " + SqliteType(column.Type) +
                (column.Name == "void" ? " NOT NULL" : "");
    for (const Column& column : table.Columns)
        if (!column.Derived.empty())
            text += ", " + column.Name + " " + SqliteType(column.Type) + " AS (" + column.Derived +
                    ") VIRTUAL";
    return text;
}

} // namespace

const std::vector<Table>& Tables() {
    return AllTables;
}

const std::vector<Table>& StationSumTables() {
    return StationSums;
}

namespace {

// The statements of one step, in an engine's own words: how it makes a
// table, and an index, and which indexes it keeps.
struct Dialect {
    std::string (*CreateTable)(const Table& table);
    std::string (*CreateIndex)(const Index& index);
    Index::Place Skipped;
    // Version 3's own steps: how the engine lets an incarnation number
    // its rows from a base of its own.
    void (*VersionThree)(std::vector<std::string>& statements);
    // Version 4's.
    void (*VersionFour)(std::vector<std::string>& statements);
    // The server's version 5 (the station's file has none).
    void (*VersionFive)(std::vector<std::string>& statements);
};

std::vector<std::string> Migration(int from, const Dialect& dialect) {
    std::vector<std::string> statements;
    if (from == 4 && dialect.VersionFive) dialect.VersionFive(statements);
    if (from == 3) dialect.VersionFour(statements);
    if (from == 2) {
        for (const Table& table : VersionThreeTables)
            statements.push_back(dialect.CreateTable(table));
        dialect.VersionThree(statements);
    }
    if (from == 1)
        for (const Table& table : VersionTwoTables)
            statements.push_back(dialect.CreateTable(table));
    if (from != 0) return statements;
    for (const auto* tables : {&VersionOneTables, &VersionOneSums})
        for (const Table& table : *tables)
            statements.push_back(dialect.CreateTable(table));
    for (const auto& indexes :
         {std::span<const Index>(VersionOneIndexes), std::span<const Index>(StationSumIndexes)})
        for (const Index& index : indexes)
            if (index.Where != dialect.Skipped) statements.push_back(dialect.CreateIndex(index));
    return statements;
}

std::string SqliteIndex(const Index& index) {
    return std::string("CREATE ") + (index.Unique ? "UNIQUE " : "") + "INDEX " + index.Name +
           " ON " + index.Table + " (" + index.Columns + ")";
}

// A table's next seq is one above the largest it ever held, or above the base
// set in sqlite_sequence, whichever is higher: AUTOINCREMENT. The tables of
// the earlier versions are made anew with it, rows and indexes as they were,
// their text made UTF-8.
void SqliteVersionThree(std::vector<std::string>& statements) {
    for (const auto* tables :
         {&VersionOneTables, &VersionTwoTables, &VersionThreeTables, &VersionOneSums})
        for (const Table& table : *tables) {
            statements.push_back("CREATE TABLE " + table.Name +
                                 "_renumbered (seq INTEGER PRIMARY KEY AUTOINCREMENT" +
                                 ColumnList(table, SqliteType) + ")");
            // Text was the station's 8-bit text; it becomes UTF-8 (see
            // HistoryStore, which gives the function).
            std::string values = "seq";
            for (const Column& column : table.Columns)
                values += ", " + (column.Type == Text
                                      ? "history_utf8('" + table.Name + "', " + column.Name + ")"
                                      : column.Name);
            statements.push_back("INSERT INTO " + table.Name + "_renumbered SELECT " + values +
                                 " FROM " + table.Name + " ORDER BY seq");
            statements.push_back("DROP TABLE " + table.Name);
            statements.push_back("ALTER TABLE " + table.Name + "_renumbered RENAME TO " +
                                 table.Name);
            for (const auto& indexes : {std::span<const Index>(VersionOneIndexes),
                                        std::span<const Index>(StationSumIndexes)})
                for (const Index& index : indexes)
                    if (index.Where != Index::Server && table.Name == index.Table)
                        statements.push_back(SqliteIndex(index));
        }
}

// The last mark of a level, as SQL of its upto and its cut.
std::string LastMark(const char* level, const char* what, const char* none) {
    return std::string("coalesce((SELECT ") + what + " FROM sum_mark WHERE level = '" + level +
           "' ORDER BY seq DESC LIMIT 1), " + none + ")";
}

// The bookings and the day sums are made anew without their periods, with
// the numbering they had; their indexes find a day, no more (a year's
// questions read the sums). A journal's import goes on from the station's
// own record of where it stopped (see HistoryStore), not from an index of
// every line; and a day's bookings and sums, and a report's PLU rows, are
// found by the station's own record of their seqs (day_seq, plu_range, see
// HistoryStore), not by an index of every one.
// A code of digits is kept as a number (`code_number`), any other as it is
// (`code_text`). `history_time`, `history_zone` and `history_stamp_text` split
// a time stamp (see HistoryStore, which gives them).
// The PLU rows of the closings are summed by report into plu_day; those the
// month sums hold already (by the last mark of level "plu") first, and a
// mark of level "plu_day" says so.
void SqliteVersionFour(std::vector<std::string>& statements) {
    const std::string base = "coalesce((SELECT max(base) FROM incarnation), 0)";
    const auto rebuild = [&](const Table& table, const std::string& values) {
        const std::string made = table.Name + "_v4";
        statements.push_back("CREATE TABLE " + made + " (seq INTEGER PRIMARY KEY AUTOINCREMENT" +
                             StationColumnList(table) + ")");
        std::string columns = "seq";
        for (const Column& column : table.Columns)
            if (column.Derived.empty()) columns += ", " + column.Name;
        for (const Column& column : table.StationOnly)
            columns += ", " + column.Name;
        statements.push_back("INSERT INTO " + made + " (" + columns + ") SELECT " + values +
                             " FROM " + table.Name + " ORDER BY seq");
        // The numbering goes on where it was, above a new incarnation's
        // base that no row has reached yet.
        statements.push_back("DELETE FROM sqlite_sequence WHERE name = '" + made + "'");
        statements.push_back("INSERT INTO sqlite_sequence (name, seq) SELECT '" + made +
                             "', max(coalesce((SELECT max(seq) FROM sqlite_sequence WHERE name "
                             "= '" +
                             table.Name + "'), 0), coalesce((SELECT max(seq) FROM " + made +
                             "), 0), " + base + ")");
        statements.push_back("DROP TABLE " + table.Name);
        statements.push_back("ALTER TABLE " + made + " RENAME TO " + table.Name);
    };
    rebuild(VersionFourBooking,
            "seq, journal, journal_pos, ecr, name, amount, decimals, CASE WHEN qty = 1000 THEN "
            "NULL ELSE qty END, CASE WHEN price = amount THEN NULL ELSE price END, "
            "history_time(stamp), history_zone(stamp), history_stamp_text(stamp), kind = 'void', " +
                CodeNumberSql("code") + ", " + CodeTextSql("code"));
    rebuild(VersionFourArticleDay, "seq, day, name, qty, amount, decimals, " +
                                       CodeNumberSql("code") + ", " + CodeTextSql("code"));
    rebuild(VersionFourPlu, "seq, report, ecr, plu, name, dept, qty, amount, " +
                                CodeNumberSql("code") + ", " + CodeTextSql("code"));
    statements.push_back("CREATE TABLE plu_day (seq INTEGER PRIMARY KEY AUTOINCREMENT" +
                         StationColumnList(PluDay) + ")");
    statements.push_back("INSERT INTO sqlite_sequence (name, seq) SELECT 'plu_day', " + base);
    const std::string upto = LastMark("plu", "upto", "0"), cut = LastMark("plu", "cut", "''");
    const std::string summed = "(c.seq <= " + upto + " AND r.month < " + cut + ")";
    const std::string sums =
        "INSERT INTO plu_day (day, plu, code_number, code_text, name, qty, amount, decimals) "
        "SELECT max(r.day), p.plu, " +
        CodeNumberSql("max(p.code)") + ", " + CodeTextSql("max(p.code)") +
        ", max(p.name), sum(p.qty), sum(p.amount), max(e.decimals) FROM closing c JOIN report r "
        "ON r.seq = c.report JOIN plu p ON p.report = c.report AND p.ecr = c.ecr JOIN "
        "report_ecr e ON e.report = c.report AND e.ecr = c.ecr WHERE ";
    const std::string grouped = " GROUP BY c.report, p.plu ORDER BY c.report, p.plu";
    statements.push_back(sums + summed + grouped);
    statements.push_back(
        "INSERT INTO sum_mark (level, upto, cut) SELECT 'plu_day', coalesce((SELECT "
        "max(seq) FROM plu_day), 0), " +
        cut + " WHERE EXISTS (SELECT 1 FROM sum_mark WHERE level = 'plu')");
    statements.push_back(sums + "NOT " + summed + grouped);
}

const Dialect Sqlite{[](const Table& table) {
                         return "CREATE TABLE " + table.Name + " (seq INTEGER PRIMARY KEY" +
                                ColumnList(table, SqliteType) + ")";
                     },
                     SqliteIndex,
                     Index::Server,
                     SqliteVersionThree,
                     SqliteVersionFour,
                     nullptr};

// The server keys a station by its identity, and its label apart; a
// register's closing number is unique within an incarnation, as a restored
// station without a server may give a number again in its new incarnation.
void PostgresVersionThree(std::vector<std::string>& statements) {
    statements.push_back(
        "CREATE TABLE station_label (station TEXT PRIMARY KEY, name TEXT NOT NULL)");
    statements.push_back("DROP INDEX closing_by_number");
    statements.push_back("CREATE UNIQUE INDEX closing_by_number ON closing (station, ecr, "
                         "closing, (seq >> " +
                         std::to_string(IncarnationBits) + "))");
}

// The server's tables of rows dated by day, the largest, are partitioned by
// the month of their day: a month's rows lie together, a question of a
// period reads only its months, and a month's partition can be moved or
// dropped whole. Their key holds the day too, as partitioning requires.
// history_partition(table, month) makes a month's
// partition when it is not there: a sync makes those of the months it sends
// before it sends them (see ServerHistory).
void PostgresVersionFour(std::vector<std::string>& statements) {
    statements.push_back(
        "CREATE FUNCTION history_partition(tbl TEXT, month TEXT) RETURNS void LANGUAGE plpgsql AS "
        "$$ DECLARE part TEXT := tbl || '_' || replace(month, '-', '_'); BEGIN IF "
        "to_regclass(part) IS NULL THEN EXECUTE format('CREATE TABLE %I PARTITION OF %I FOR "
        "VALUES FROM (%L) TO (%L)', part, tbl, month || '-01', to_char(to_date(month || '-01', "
        "'YYYY-MM-DD') + interval '1 month', 'YYYY-MM-DD')); END IF; END $$");
    const auto partitioned = [](const Table& table) {
        return "CREATE TABLE " + table.Name + " (station TEXT NOT NULL, seq BIGINT NOT NULL" +
               ColumnList(table, PostgresType) +
               ", PRIMARY KEY (station, seq, day)) PARTITION BY "
               "RANGE (day)";
    };
    for (const Table* table : {&VersionFourBooking, &VersionFourArticleDay}) {
        const std::string& name = table->Name;
        std::string columns = "station, seq";
        for (const Column& column : table->Columns)
            columns += ", " + column.Name;
        statements.push_back("ALTER TABLE " + name + " RENAME TO " + name + "_v3");
        statements.push_back("ALTER TABLE " + name + "_v3 RENAME CONSTRAINT " + name + "_pkey TO " +
                             name + "_v3_pkey");
        statements.push_back(partitioned(*table));
        statements.push_back("SELECT history_partition('" + name +
                             "', month) FROM (SELECT DISTINCT substr(day, 1, 7) AS month FROM " +
                             name + "_v3) months");
        statements.push_back("INSERT INTO " + name + " (" + columns + ") SELECT " + columns +
                             " FROM " + name + "_v3");
        statements.push_back("DROP TABLE " + name + "_v3");
    }
    statements.push_back(partitioned(PluDay));
    // A station's days are found by a B-tree of station and day: the rows of
    // many stations synced at once lie mixed in a month, where a BRIN range
    // holds every day; the BRIN index serves the chain's questions of a
    // period over all stations.
    for (const char* table : PartitionedTables) {
        statements.push_back(std::string("CREATE INDEX ") + table + "_on_day ON " + table +
                             " (station, day)");
        statements.push_back(std::string("CREATE INDEX ") + table + "_day_brin ON " + table +
                             " USING brin (day)");
    }
}

// A station's rows are keyed by a number the server gives it (`station`),
// its identity and label kept once in the table `station`: the identity's
// text in every row and every index entry made a year's upload a fifth
// slower. The numbers are the server's own; a distributed server keeps the
// table whole on each node (a reference table). The rows of a server of
// before keep their station, now known by its number.
void PostgresVersionFive(std::vector<std::string>& statements) {
    statements.push_back("CREATE TABLE station (station INTEGER GENERATED BY DEFAULT AS IDENTITY "
                         "PRIMARY KEY, identity TEXT NOT NULL UNIQUE, name TEXT NOT NULL)");
    std::vector<std::string> tables;
    for (const auto* list : {&AllTables, &StationSums})
        for (const Table& table : *list)
            tables.push_back(table.Name);
    std::string known = "SELECT station FROM station_label";
    for (const std::string& table : tables)
        known += " UNION SELECT station FROM " + table;
    statements.push_back("INSERT INTO station (identity, name) SELECT k.station, coalesce((SELECT "
                         "l.name FROM station_label l WHERE l.station = k.station), k.station) "
                         "FROM (" +
                         known + ") k ORDER BY 1");
    for (const Column& column : VersionFourBooking.Columns)
        if (!column.Server.empty())
            statements.push_back("ALTER TABLE booking DROP COLUMN " + column.Name);
    // A function, as a column's new type cannot be worked out by a query.
    statements.push_back("CREATE FUNCTION history_station_key(identity TEXT) RETURNS INTEGER "
                         "LANGUAGE sql STABLE AS $$ SELECT station FROM station s WHERE "
                         "s.identity = $1 $$");
    for (const std::string& table : tables)
        statements.push_back("ALTER TABLE " + table +
                             " ALTER COLUMN station TYPE INTEGER USING "
                             "history_station_key(station)");
    statements.push_back("DROP FUNCTION history_station_key(TEXT)");
    statements.push_back("DROP TABLE station_label");
    // The bookings keep no B-tree of station and day, which took a quarter
    // of the server's work of a year's upload: the server records the
    // first and last seq of each station's bookings of a day instead, as
    // the station does (day_seq), written by the upload with the rows, and
    // a station's days are read by that range of its key.
    statements.push_back("DROP INDEX booking_on_day");
    statements.push_back(
        "CREATE TABLE booking_day (station INTEGER NOT NULL, day TEXT NOT NULL, "
        "first BIGINT NOT NULL, last BIGINT NOT NULL, PRIMARY KEY (station, day))");
    statements.push_back("INSERT INTO booking_day (station, day, first, last) SELECT station, day, "
                         "min(seq), max(seq) FROM booking GROUP BY station, day");
}

// The server keys every row by station as well.
const Dialect Postgres{[](const Table& table) {
                           return "CREATE TABLE " + table.Name +
                                  " (station TEXT NOT NULL, seq BIGINT NOT NULL" +
                                  ColumnList(table, PostgresType) + ", PRIMARY KEY (station, seq))";
                       },
                       [](const Index& index) {
                           return std::string("CREATE ") + (index.Unique ? "UNIQUE " : "") +
                                  "INDEX " + index.Name + " ON " + index.Table + " (station, " +
                                  index.Columns + ")";
                       },
                       Index::Station,
                       PostgresVersionThree,
                       PostgresVersionFour,
                       PostgresVersionFive};

} // namespace

std::string CodeNumberSql(const std::string& code) {
    return "CASE WHEN (" + code + " GLOB '[1-9]*' AND " + code +
           " NOT GLOB '*[^0-9]*' AND length(" + code + ") <= 18) OR " + code + " = '0' THEN CAST(" +
           code + " AS INTEGER) END";
}

std::string CodeTextSql(const std::string& code) {
    return "CASE WHEN " + CodeNumberSql(code) + " IS NULL THEN " + code + " END";
}

std::string ServerColumnSql(const std::string& table, const std::string& column,
                            const std::string& alias) {
    const std::string prefix = alias.empty() ? alias : alias + ".";
    for (const auto* tables : {&AllTables, &StationSums})
        for (const Table& known : *tables)
            if (known.Name == table)
                for (const Column& kept : known.Columns)
                    if (kept.Name == column && !kept.Server.empty()) {
                        std::string sql;
                        for (const char c : kept.Server)
                            if (c == '@')
                                sql += prefix;
                            else
                                sql += c;
                        return sql;
                    }
    return prefix + column;
}

std::vector<std::string> SqliteMigration(int from) {
    return Migration(from, Sqlite);
}

std::vector<std::string> PostgresMigration(int from) {
    return Migration(from, Postgres);
}

} // namespace HistorySchema
