#include "common/CaptionTable.h"
#include "image/EcrConfigImage.h"
#include "image/ProgrammingLines.h"
#include "image/programming/Encoders.h"
#include "image/programming/ModelBounds.h"
#include "image/programming/SectionCaptions.h"

// Writes the VAT rates section: a header, one value line per rate up to the model's bound, then an
// end line with the total key. Every line counts toward the section's progress.
void WriteVatRates(ProgrammingFile& file, const ProgrammingSource& source) {
    const EcrConfigImage& image = source.image;
    file.Add(SectionHeader(SectionCode::VatRates, image.Credentials.Password));
    const int rates = ModelBounds::Of(image).vatRates;
    // Rates are indexed from 1; with 4 rates the section has 6 counted lines.
    for (int rate = 1; rate <= rates; ++rate)
        file.Add(ValueLine(image.VatRates[rate]));
    file.Add(SectionEnd(image.Model.TotalKey, false));
    file.EndSection(source.captions.Caption(SectionCaption::VatRates));
}
