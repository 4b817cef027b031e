#pragma once

#include <string>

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
