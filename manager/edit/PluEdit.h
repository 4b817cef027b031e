#pragma once

#include "edit/FieldRule.h"

#include <string>
#include <string_view>

struct EcrConfigImage;
struct EcrModel;

// The PLU table as the PLU editor shows it: fifteen rows of six columns.
namespace PluEdit {

enum Column : int {
    Description = 1,
    Price = 2,
    MajorDept = 3, // the VAT code on the model that books PLUs by VAT
    BarCode = 4,
    Open = 5,
    SingleItem = 6,
};
inline constexpr int Columns = 6;
inline constexpr int Rows = 15;

// Whether column 3 holds the VAT code rather than the department.
bool ThirdColumnIsVat(const EcrModel& model);

FieldRule Rule(int column, const EcrModel& model);

// The highest PLU the editor reaches: the model's count within the table.
int LastPlu(const EcrModel& model);

// The stored value of a field as the edit shows it.
std::string Shown(const EcrConfigImage& image, int plu, int column);

// Checks text against the column's rule and, when it passes and differs,
// stores it into PLU `plu`: Modified is set and PluInUse raised to plu so
// that PLU programming covers it. Check boxes pass "0" or "1".
EditOutcome Commit(EcrConfigImage& image, int plu, int column, std::string_view text);

} // namespace PluEdit
