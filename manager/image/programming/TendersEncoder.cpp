#include "common/CaptionTable.h"
#include "image/EcrConfigImage.h"
#include "image/ProgrammingLines.h"
#include "image/programming/Encoders.h"
#include "image/programming/ModelBounds.h"
#include "image/programming/SectionCaptions.h"

// Writes the currencies section: one header, then five counted value lines per currency, up to the
// model's currency bound, recorded under the currencies caption.
void WriteTenders(ProgrammingFile& file, const ProgrammingSource& source) {
    const EcrConfigImage& image = source.image;
    file.Add(SectionHeader(SectionCode::Tenders, image.Credentials.Password));
    const int currencies = ModelBounds::Of(image).currencies;
    // Tenders are indexed from 1; with 3 currencies this adds 15 lines after the header.
    for (int n = 1; n <= currencies; ++n) {
        const Tender& tender = image.Tenders[n];
        file.Add(ValueLine(tender.ForeignCurrency));
        // The description is cut to DescrLen and encoded with the character table.
        file.Add(TextValueLine(tender.Descr, EcrLimits::DescrLen, source.characters));
        file.Add(ValueLine(tender.ExchangeRate));
        file.Add(ValueLine(tender.RateDecimals));
        file.Add(ValueLine(tender.Decimals));
    }
    file.EndSection(source.captions.Caption(SectionCaption::Currencies));
}
