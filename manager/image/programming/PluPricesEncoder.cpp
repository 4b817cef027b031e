#include "common/CaptionTable.h"
#include "image/EcrConfigImage.h"
#include "image/ProgrammingLines.h"
#include "image/programming/Encoders.h"
#include "image/programming/ModelBounds.h"
#include "image/programming/SectionCaptions.h"

void WritePluPrices(ProgrammingFile& file, const ProgrammingSource& source) {
    const EcrConfigImage& image = source.image;
    file.Add(SectionHeader(SectionCode::PluPrices, image.Credentials.Password));
    file.Add(StartLine(1));
    const int plus = ModelBounds::Of(image).plusInUse;
    for (int plu = 1; plu <= plus; ++plu) {
        const Plu& item = image.Plus[plu];
        // An open-price PLU keeps what it has; the gap keeps the prices
        // after it on their own PLUs.
        file.Add(item.OpenPrice ? GapLine() : ValueLine(item.Price));
    }
    file.Add(SectionEnd(image.Model.TotalKey, false));
    file.EndSection(source.captions.Caption(SectionCaption::PluPrices));
}
