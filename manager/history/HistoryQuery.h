#pragma once

#include "history/HistorySource.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The questions the history answers, the same on the station's file and on a
// chain's server.
// Bookings: the sales journal's bookings by hour, less voids (what the day
// has sold so far, before any closing).
enum class HistoryKind {
    Totals,
    Tenders,
    Departments,
    Plu,
    Articles,
    Cashiers,
    Hours,
    Closings,
    Bookings
};
enum class HistoryGrouping { Whole, Day, Week, Month, Year };

// "totals", "tenders", ... as the command line names them; and back.
const char* HistoryKindWord(HistoryKind kind);
std::optional<HistoryKind> HistoryKindFromWord(const std::string& word);
std::optional<HistoryGrouping> HistoryGroupingFromWord(const std::string& word);

struct HistoryQuery {
    HistoryKind Kind = HistoryKind::Totals;
    std::string From; // "2026-12-01", both ends included
    std::string To;
    HistoryGrouping By = HistoryGrouping::Whole;
    // The registers, one row each; empty: the shop, one row for all.
    std::vector<int> Ecrs;
    // On a server: one station only; empty: each station apart.
    std::string Station;
    // The first rows only (0: all): with articles, whose rows come best
    // sold first, the top sellers.
    int Top = 0;
    // Articles worst sold first (with Top: the bottom sellers of the ones
    // sold at all).
    bool Bottom = false;
    // Each row also with the same figures of the period before (see
    // HistoryCompare.h).
    bool Compare = false;
};

struct HistoryColumn {
    enum class Type { Text, Integer, Amount, Quantity, Percent };
    std::string Name;
    Type Kind = Type::Text;
    // What tells the rows apart (station, register, period, the article, the
    // department ...) rather than a figure of them.
    bool Key = false;
};

// The answer: values ready to print ("12.50" for an amount of 1250 minor
// units with 2 decimals; nothing where there is no value, as the register of
// a row for the whole shop).
struct HistoryTable {
    std::vector<HistoryColumn> Columns;
    std::vector<std::vector<std::optional<std::string>>> Rows;
};

// On a server, `Station` names a station by its label or its identity, and
// the rows show each station's label.
std::variant<HistoryTable, std::string> RunHistoryQuery(HistorySource& source,
                                                        const HistoryQuery& query);

// The same answer in parts, each handed to `part` as soon as it is read: a
// span of several months grouped by day or by month, of one station (the
// station's own file, or a server's with `Station`), is asked a month at a
// time, so that the first rows come at once, not after the whole year is
// read and sorted. The rows come in the order RunHistoryQuery gives them.
// Other questions come in one part.
std::optional<std::string>
RunHistoryQueryInParts(HistorySource& source, const HistoryQuery& query,
                       const std::function<void(const HistoryTable& part)>& part);

// A server's key of the station named `station` (its label or identity)
// into `key`; an error when several stations share that label.
std::optional<std::string> ServerStationKey(HistorySource& source, const std::string& station,
                                            std::string& key);

// 1250 with 2 decimals: "12.50"; -5 with 2: "-0.05"; 7 with 0: "7".
std::string MinorUnitsText(const std::string& integer, int decimals);
