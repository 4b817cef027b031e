#pragma once

#include "edit/FieldRule.h"

#include <string>
#include <string_view>

struct EcrConfigImage;
struct EcrModel;

// The departments as their editor shows them: up to sixteen rows of five
// columns on one page.
namespace DeptEdit {

enum Column : int {
    Description = 1,
    Price = 2,
    VatCode = 3,
    EntryLimit = 4,
    SingleItem = 5,
};
inline constexpr int Columns = 5;
inline constexpr int Rows = 16;

FieldRule Rule(int column, const EcrModel& model);

// The highest department the editor reaches: the model's count within the table.
int LastDept(const EcrModel& model);

std::string Shown(const EcrConfigImage& image, int dept, int column);

// Checks text against the column's rule and, when it passes and differs,
// stores it into department `dept` and sets Modified. Check boxes pass "0"
// or "1".
EditOutcome Commit(EcrConfigImage& image, int dept, int column, std::string_view text);

} // namespace DeptEdit
