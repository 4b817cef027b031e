#pragma once

#include "history/HistoryQuery.h"

#include <string>
#include <utility>
#include <variant>

// "This period against the one before": the answer to a question, each row
// beside the same figures of the period before it.
//
// With --by, a row's period before is the day, week, month or year before
// it, cut the same way as the row's own (the rows of 2026-12-01..2026-12-13
// by month hold December to the 13th, the rows before November to the
// 13th). Without it, the span asked for is moved back by its own length.
//
// Each figure X gets a column prev_X; the main figure (net, else amount)
// also change_X (X less prev_X, an empty figure counting as nothing) and
// change_X_pct (the change in percent of prev_X; empty where prev_X is none
// or zero). Rows that only the period before has come after the others of
// their period, their own figures empty, unless only the top rows are asked
// for. The closings, one row per closing, have no period before.

// The days that the period before covers: From and To moved back.
std::pair<std::string, std::string> SpanBefore(const HistoryQuery& query);

// The period key (as the answer's period column has it, "2026-W50",
// "2026-12" ...) after `key`, grouped by `by`.
std::string PeriodAfter(HistoryGrouping by, const std::string& key);

// RunHistoryQuery with query.Compare set.
std::variant<HistoryTable, std::string> CompareWithPeriodBefore(HistorySource& source,
                                                                HistoryQuery query);
