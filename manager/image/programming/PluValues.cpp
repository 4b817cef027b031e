/*
 * Value helpers for PLU programming: bar code values get their confirming "=", and a PLU's
 * department is corrected in the image itself.
 */
#include "image/programming/PluValues.h"

#include "image/EcrConfigImage.h"
#include "image/ProgrammingLines.h"

#include <string>

std::string BarCodeValue(std::string_view barCode) {
    return barCode.empty() ? std::string("0=") : std::string(barCode) + "=";
}

EcrRecord BarCodeLine(std::string_view barCode) {
    return BarCodeValueLine(BarCodeValue(barCode));
}

void CorrectPluDepartment(EcrConfigImage& image, int plu) {
    Plu& item = image.Plus[plu];
    // MajorDept is held from 0, so with DeptCount 8 a MajorDept of 8 (department 9) is reset to 0.
    if (item.MajorDept + 1 > image.Model.DeptCount) item.MajorDept = 0;
}
