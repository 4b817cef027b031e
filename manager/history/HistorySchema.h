#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The archive's tables, the same on the station (SQLite) and on a chain's
// server (PostgreSQL). Every table is append-only and its rows are numbered
// by `seq` in the order the station wrote them; the server keys them by
// station and seq, which is what makes an upload repeatable.
namespace HistorySchema {

// The version this program writes and reads; a file or server of a higher
// version is refused, a lower one migrated up.
inline constexpr int Version = 4;
// The version of a chain's server, which may go beyond the station's file:
// version 5 keys a station's rows by a small number of the server's own
// (the table `station` gives it for the station's identity and holds the
// label), not by the identity's text, which every row and index entry
// carried over again.
inline constexpr int ServerVersion = 5;
// Each incarnation of a station's history (a new file, or one restored or
// copied) numbers its rows from a base of its own, a multiple of this, above
// every row it inherited: rows of two incarnations never share a seq, and a
// row's incarnation is its seq shifted right by IncarnationBits.
inline constexpr int IncarnationBits = 36;
inline constexpr int64_t IncarnationSpan = int64_t{1} << IncarnationBits;
// SQLite's application_id of a history file: "VEMH".
inline constexpr int ApplicationId = 0x56454D48;

enum class ColumnType { Integer, Text, Blob };

struct Column {
    std::string Name;
    ColumnType Type;
    // On the station, a column worked out from the row's others when read
    // (SQLite's virtual columns) rather than stored: its SQL. The server
    // stores it as any other.
    std::string Derived = {};
    // On the server, a column it works out when read rather than stores
    // (from version 5): its SQL, with `@` where the table's alias and a dot
    // go (see ServerColumnSql).
    std::string Server = {};
};

struct Table {
    std::string Name;
    std::vector<Column> Columns; // without seq (and, on the server, station)
    // Stored on the station only, never sent: what Derived columns are
    // worked out from.
    std::vector<Column> StationOnly = {};
};

// Every table of the current version that a server holds too, parents
// before children. Version 2 added `audit_mark`: the audit log's newest
// entry as the station saw it when it archived a report, so that a log cut
// short after it is found (see HistoryStore::NewestAuditMark); and
// `closing_due`: the registers a zero message was about to go to. Version 3
// added `incarnation`: each start of the file's numbering anew, so that the
// server never takes a restored or copied file's new rows for the old ones.
// Version 4 keeps on the station only what a booking's periods are worked
// out from (see Column::Derived), and adds `plu_day`.
const std::vector<Table>& Tables();

// The stations' sums of their bookings by day and by month, and of their
// closings' PLUs by day and month, that answer a year's questions without
// reading every row; made by each station, sent to the server with the rest.
const std::vector<Table>& StationSumTables();

// From version 4 the station keeps an article's code of digits (no leading
// zero but "0", up to 18) as a number, any other as text: the SQL of each,
// given the SQL of the code. CodeNumber (PeriodKeys.h) says the same.
std::string CodeNumberSql(const std::string& code);
std::string CodeTextSql(const std::string& code);

// The server's tables partitioned by the month of their `day` (from version
// 4), each month's partition named table_YYYY_MM.
inline constexpr const char* PartitionedTables[] = {"booking", "article_day", "plu_day"};

// The SQL of column `column` of table `table` on the server, of the row
// `alias`: the column itself, or what it is worked out from.
std::string ServerColumnSql(const std::string& table, const std::string& column,
                            const std::string& alias);

// The statements that take a store of version `from` to `from + 1` (a
// station's file up to Version, a server up to ServerVersion).
std::vector<std::string> SqliteMigration(int from);
std::vector<std::string> PostgresMigration(int from);

} // namespace HistorySchema
