/*
 * Writes the department sections of a programming file, one section per department field. Each
 * section holds a header with the password, one value line per department from 1 to the bounded
 * department count, and an end line with the model's total key. The entry-limit section is added
 * only on models that enable entry limits. After all the sections, a single section-table entry
 * under the departments caption covers them all.
 */
#include "common/CaptionTable.h"
#include "image/EcrConfigImage.h"
#include "image/ProgrammingLines.h"
#include "image/programming/Encoders.h"
#include "image/programming/ModelBounds.h"
#include "image/programming/SectionCaptions.h"

#include <functional>

namespace {

// The value callback turns one department into its line. Departments are indexed from 1, so slot 0
// of the image's table is never sent.
void WriteDepartmentSection(ProgrammingFile& file, const EcrConfigImage& image, SectionCode code,
                            const std::function<EcrRecord(const Department&)>& value) {
    file.Add(SectionHeader(code, image.Credentials.Password));
    const int departments = ModelBounds::Of(image).departments;
    for (int dept = 1; dept <= departments; ++dept)
        file.Add(value(image.Departments[dept]));
    // Unlike the cashier sections, each department section is closed explicitly here.
    file.Add(SectionEnd(image.Model.TotalKey, false));
}

} // namespace

void WriteDepartments(ProgrammingFile& file, const ProgrammingSource& source) {
    const EcrConfigImage& image = source.image;
    WriteDepartmentSection(
        file, image, SectionCode::DepartmentDescriptions, [&](const Department& dept) {
            return TextValueLine(dept.Descr, EcrLimits::DescrLen, source.characters);
        });
    WriteDepartmentSection(file, image, SectionCode::DepartmentPrices,
                           [](const Department& dept) { return ValueLine(dept.Price); });
    // The VAT code is held 0-based and sent 1-based: VatCode 0 goes out as 1.
    WriteDepartmentSection(file, image, SectionCode::DepartmentVatCodes,
                           [](const Department& dept) { return ValueLine(dept.VatCode + 1); });
    WriteDepartmentSection(file, image, SectionCode::DepartmentSingleItem,
                           [](const Department& dept) { return ValueLine(dept.SingleItem); });
    if (image.Model.EntryLimitEnabled)
        WriteDepartmentSection(file, image, SectionCode::DepartmentEntryLimits,
                               [](const Department& dept) { return ValueLine(dept.EntryLimit); });
    // This one entry covers four or five sections, depending on the entry-limit flag.
    file.EndSection(source.captions.Caption(SectionCaption::Departments));
}
