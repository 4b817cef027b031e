#include "common/CaptionTable.h"
#include "image/EcrConfigImage.h"
#include "image/ProgrammingLines.h"
#include "image/programming/Encoders.h"
#include "image/programming/ModelBounds.h"
#include "image/programming/PluValues.h"
#include "image/programming/SectionCaptions.h"

#include <functional>

namespace {

// One section over PLUs 1 to the last in use, every PLU a value line.
void WriteEveryPlu(ProgrammingFile& file, const ProgrammingSource& source, SectionCode code,
                   bool endWithK, int caption, const std::function<EcrRecord(const Plu&)>& value) {
    const EcrConfigImage& image = source.image;
    file.Add(SectionHeader(code, image.Credentials.Password));
    file.Add(StartLine(1));
    const int plus = ModelBounds::Of(image).plusInUse;
    for (int plu = 1; plu <= plus; ++plu)
        file.Add(value(image.Plus[plu]));
    file.Add(SectionEnd(image.Model.TotalKey, endWithK));
    file.EndSection(source.captions.Caption(caption));
}

} // namespace

void WriteFullPlu(ProgrammingFile& file, const ProgrammingSource& source) {
    EcrConfigImage& image = source.image;
    const int plus = ModelBounds::Of(image).plusInUse;
    WriteEveryPlu(file, source, SectionCode::PluDescriptions, false, SectionCaption::PluDescription,
                  [&](const Plu& plu) {
                      return TextValueLine(plu.Descr, EcrLimits::DescrLen, source.characters);
                  });
    WriteEveryPlu(file, source, SectionCode::PluPrices, false, SectionCaption::PluPrices,
                  [](const Plu& plu) { return ValueLine(plu.Price); });
    // Every PLU gets its flag, each on its own PLU: flags sent only for the
    // PLUs priced 0 would land on PLUs 1, 2, 3 ... and leave an open price
    // set on a PLU that has since been given a price. The section is always
    // ended, so that a register holding more PLUs than are in use does not
    // take the next section's header for a flag.
    WriteEveryPlu(file, source, SectionCode::PluOpenPrice, true, SectionCaption::PluOpenOption,
                  [](const Plu& plu) { return ValueLine(plu.OpenPrice); });
    for (int plu = 1; plu <= plus; ++plu)
        CorrectPluDepartment(image, plu);
    WriteEveryPlu(file, source, SectionCode::PluDepartments, false, SectionCaption::PluMajorDept,
                  [](const Plu& plu) { return ValueLine(plu.MajorDept + 1); });
    WriteEveryPlu(file, source, SectionCode::PluSingleItem, false, SectionCaption::PluSingleItem,
                  [](const Plu& plu) { return ValueLine(plu.SingleItem); });
    if (image.Model.BarCodeEnabled)
        WriteEveryPlu(file, source, SectionCode::PluBarCodes, true, SectionCaption::PluBarCodes,
                      [](const Plu& plu) { return BarCodeLine(plu.BarCode); });
}
