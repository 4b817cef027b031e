#include "common/CaptionTable.h"
#include "image/EcrConfigImage.h"
#include "image/ProgrammingLines.h"
#include "image/programming/Encoders.h"
#include "image/programming/ModelBounds.h"
#include "image/programming/SectionCaptions.h"

#include <cstdint>

namespace {

// Lines 1 to 4 of a fiscal register's header live in its fiscal memory: they
// can be written only once the service code has been given, and the model
// "09" takes them from elsewhere.
constexpr int FiscalHeaderLines = 4;
constexpr const char* ModelWithoutFiscalHeader = "09";

bool FiscalHeaderUnlocked(const EcrConfigImage& image) {
    // The service code is held in 16 bits, as typed into the dialog; the
    // code 73184 therefore arrives as its low 16 bits.
    const auto serviceCode = static_cast<uint16_t>(ServiceCodeValue);
    return image.Model.ModelCode != ModelWithoutFiscalHeader &&
           image.Credentials.ServiceCode == serviceCode;
}

void WriteHeaderLines(ProgrammingFile& file, const ProgrammingSource& source, int first, int last) {
    const ModelBounds bounds = ModelBounds::Of(source.image);
    for (int line = first; line <= last; ++line)
        file.Add(TextValueLine(source.image.HeaderLines[line],
                               static_cast<std::size_t>(bounds.lineLen), source.characters));
}

} // namespace

void WriteHeader(ProgrammingFile& file, const ProgrammingSource& source) {
    const EcrConfigImage& image = source.image;
    const std::string& password = image.Credentials.Password;
    const ModelBounds bounds = ModelBounds::Of(image);
    int firstOrdinaryLine = 1;
    if (image.Model.Fiscal) {
        firstOrdinaryLine = FiscalHeaderLines + 1;
        if (FiscalHeaderUnlocked(image)) {
            // The register asks for its password here like in any other
            // section, then for the service code.
            file.Add(SectionHeader(SectionCode::FiscalHeader, password));
            file.Add(std::string(ServiceCodeText) + "=");
            WriteHeaderLines(file, source, 1, std::min(FiscalHeaderLines, bounds.headerLines));
            for (int missing = bounds.headerLines; missing < FiscalHeaderLines; ++missing)
                file.Add(GapLine());
            file.Add(GapLine());
        }
    }
    file.Add(SectionHeader(SectionCode::HeaderLines, password));
    WriteHeaderLines(file, source, firstOrdinaryLine, bounds.headerLines);
    file.Add(SectionEnd(image.Model.TotalKey, false));
    file.EndSection(source.captions.Caption(SectionCaption::Header));
}
