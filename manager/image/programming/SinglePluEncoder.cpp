#include "common/CaptionTable.h"
#include "image/CharacterTable.h"
#include "image/EcrConfigImage.h"
#include "image/ProgrammingLines.h"
#include "image/programming/Encoders.h"
#include "image/programming/PluValues.h"
#include "image/programming/SectionCaptions.h"

#include <string>

// Writes one PLU as single-item sections, each a header naming the PLU followed by one value line
// ended by the total key. All of them are recorded under a single caption that carries the PLU's
// number.
void WriteSinglePlu(ProgrammingFile& file, const ProgrammingSource& source, int plu) {
    EcrConfigImage& image = source.image;
    // A PLU outside the image's table writes nothing, not even a section entry.
    if (!image.Plus.Contains(plu)) return;
    // The correction comes before reading the item, so the department sent below is the corrected
    // one.
    CorrectPluDepartment(image, plu);
    const Plu& item = image.Plus[plu];
    const std::string& password = image.Credentials.Password;
    const char totalKey = image.Model.TotalKey;
    auto section = [&](SectionCode code, const std::string& value) {
        file.Add(SingleItemHeader(code, password, plu));
        file.Add(SingleItemValueLine(value, totalKey));
    };
    // The description is cut to DescrLen characters before it is turned into the register's
    // character codes.
    std::string descr =
        source.characters.EncodeText(std::string_view(item.Descr).substr(0, EcrLimits::DescrLen));
    section(SectionCode::PluDescriptions, descr);
    section(SectionCode::PluPrices, std::to_string(item.Price));
    // MajorDept is held from 0 and sent from 1, so 0 goes out as "1".
    section(SectionCode::PluDepartments, std::to_string(item.MajorDept + 1));
    section(SectionCode::PluSingleItem, std::to_string(item.SingleItem));
    // Only models with bar codes enabled get the bar code section.
    if (image.Model.BarCodeEnabled) section(SectionCode::PluBarCodes, BarCodeValue(item.BarCode));
    file.EndSection(source.captions.Caption(SectionCaption::PluNumber) + " " + std::to_string(plu));
}
