#include "common/CaptionTable.h"
#include "image/EcrConfigImage.h"
#include "image/ProgrammingLines.h"
#include "image/programming/Encoders.h"
#include "image/programming/ModelBounds.h"
#include "image/programming/SectionCaptions.h"

void WriteCashiers(ProgrammingFile& file, const ProgrammingSource& source) {
    const EcrConfigImage& image = source.image;
    const std::string& password = image.Credentials.Password;
    const ModelBounds bounds = ModelBounds::Of(image);
    // The register takes as many names as it has just been told it enables,
    // and closes both sections by itself.
    file.Add(SectionHeader(SectionCode::EnabledCashiers, password));
    file.Add(ValueLine(bounds.cashiers));
    file.Add(SectionHeader(SectionCode::CashierNames, password));
    for (int cashier = 1; cashier <= bounds.cashiers; ++cashier)
        file.Add(TextValueLine(image.CashierNames[cashier],
                               static_cast<std::size_t>(bounds.cashierNameLen), source.characters));
    file.EndSection(source.captions.Caption(SectionCaption::Cashiers));
}
