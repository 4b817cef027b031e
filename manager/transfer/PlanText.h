#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class PlanStatus;
struct ChangePlan;

// "new", "changed", "unchanged" or "refused", as every preview names a row.
std::string PlanStatusWord(PlanStatus status);

// The preview for a person: how the file was read, the counts, then each
// new, changed and refused row (unchanged ones only counted).
std::string PlanReport(const ChangePlan& plan);

// The same for a program: a header row, then one row per changed field of
// each new or changed row and one per reason of each refused row:
// status,line,code,field,old,new,reason.
std::string PlanCsv(const ChangePlan& plan);

// A cell of a file as a preview or a message repeats it: a control character
// (ESC, BEL, CR, LF, a C1 control) shown as \xNN, so that a file cannot move
// the cursor of the operator's terminal or rewrite its earlier lines, and a
// long text cut after `most` characters with "...".
std::string EchoText(std::string_view text, std::size_t most = 40);
