#pragma once

#include "image/EcrRecord.h"

#include <string_view>

struct EcrConfigImage;

// The value line of a bar code. The register takes a bar code and then a
// second "=" to confirm it; "=" alone would leave the PLU's code as it is
// and shift every later code by one, so a PLU without a bar code is sent
// the code 0, which the register holds as none.
EcrRecord BarCodeLine(std::string_view barCode);
// The bar code value with its confirming "=", for one-line sections.
std::string BarCodeValue(std::string_view barCode);

// A PLU whose department the register does not have goes to department 1,
// in the image too, so that what is sent and what is shown agree.
void CorrectPluDepartment(EcrConfigImage& image, int plu);
