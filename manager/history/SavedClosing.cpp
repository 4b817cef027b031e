/*
 * Finds a saved closing by register and number, either in the station's file or on a server, and
 * returns its report's text and time. It also returns the registers that report shows but this
 * closing left unclosed, and the times of any other reports under the same number. On a server the
 * query uses PostgreSQL's aggregate and matches on the station's number.
 */
#include "history/SavedClosing.h"

#include "history/HistoryQuery.h"

std::variant<std::optional<SavedClosing>, std::string>
FindSavedClosing(HistorySource& source, int ecr, int64_t closing, const std::string& station) {
    const bool onServer = source.HoldsStations();
    // Checked before any query is built or run.
    if (onServer && station.empty()) return std::string("on a server, name the station");
    std::vector<std::string> params = {std::to_string(ecr), std::to_string(closing)};
    // Lists the registers of the same report that have no closing row for it, in ascending order.
    // For a report of registers 1, 2 and 3 closed by register 1 this gives 2, 3.
    std::string sql =
        "SELECT r.text, r.stamp, (SELECT " +
        std::string(onServer ? "string_agg(CAST(e.ecr AS TEXT), ', ')"
                             : "group_concat(e.ecr, ', ')") +
        " FROM (SELECT x.ecr FROM "
        "report_ecr x WHERE x.report = c.report" +
        std::string(onServer ? " AND x.station = c.station" : "") +
        " AND NOT EXISTS (SELECT 1 FROM closing y WHERE y.report = x.report AND y.ecr = "
        "x.ecr" +
        (onServer ? " AND y.station = x.station" : "") +
        ") ORDER BY x.ecr) e) FROM closing c JOIN report r ON r.seq = c.report";
    // The station condition extends the join's ON clause, so it must be appended before the WHERE
    // below.
    if (onServer) {
        sql += " AND r.station = c.station";
        std::string key;
        if (auto error = ServerStationKey(source, station, key)) return *error;
        params.push_back(key);
    }
    sql += " WHERE c.ecr = CAST($1 AS INTEGER) AND c.closing = CAST($2 AS INTEGER)";
    if (onServer) sql += " AND c.station = $3";
    // Newest first: the first row supplies the text, and the later rows supply only their stamps.
    sql += " ORDER BY c.seq DESC";
    auto rows = source.Run(sql, params);
    if (auto* error = std::get_if<std::string>(&rows)) return *error;
    const ResultRows& found = std::get<ResultRows>(rows);
    // No match, or a match whose text is null, gives an empty optional.
    if (found.empty() || !found[0][0]) return std::optional<SavedClosing>();
    SavedClosing saved;
    saved.Text = *found[0][0];
    saved.Stamp = found[0][1].value_or("");
    saved.Unclosed = found[0][2].value_or("");
    for (std::size_t i = 1; i < found.size(); ++i)
        saved.OtherStamps.push_back(found[i][1].value_or(""));
    return std::optional<SavedClosing>(std::move(saved));
}
