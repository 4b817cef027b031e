/*
 * Assembles the programming file of one Configure command. It maps the mode to the section
 * encoders, which append their lines in turn to one shared ProgrammingFile. The call order is
 * therefore the line order of the file. BuildProgrammingFile puts an opening line with the
 * password before the sections, and a closing line after them only where the model sets
 * ClosingLine. BuildSinglePluFile writes the one PLU with neither line.
 */
#include "image/programming/BuildProgrammingFile.h"

#include "image/EcrConfigImage.h"
#include "image/ProgrammingLines.h"
#include "image/programming/Encoders.h"

namespace {

void WritePlus(ProgrammingFile& file, const ProgrammingSource& source, PluProgramming plus) {
    // Any value other than Full takes the differential path, which compares against the read-back
    // copy.
    if (plus == PluProgramming::Full)
        WriteFullPlu(file, source);
    else
        WriteDifferentialPlu(file, source);
}

void WriteSections(ProgrammingFile& file, ProgrammingMode mode, const ProgrammingSource& source,
                   PluProgramming plus) {
    // Each single-section mode writes just its own encoder's lines, between the opening and
    // closing lines.
    switch (mode) {
    case ProgrammingMode::Header:
        WriteHeader(file, source);
        break;
    case ProgrammingMode::Messages:
        WriteTrailerAndMessages(file, source);
        break;
    case ProgrammingMode::VatRates:
        WriteVatRates(file, source);
        break;
    case ProgrammingMode::Cashiers:
        WriteCashiers(file, source);
        break;
    case ProgrammingMode::Departments:
        WriteDepartments(file, source);
        break;
    case ProgrammingMode::Plu:
        WritePlus(file, source, plus);
        break;
    case ProgrammingMode::Options:
        WriteOptions(file, source);
        break;
    case ProgrammingMode::Currencies:
        WriteTenders(file, source);
        break;
    case ProgrammingMode::PluPrices:
        WritePluPrices(file, source);
        break;
    case ProgrammingMode::AllData:
        // The header and the VAT rates may touch fiscal memory: they go
        // only on their own commands, after the operator's confirmation.
        WriteTrailerAndMessages(file, source);
        WriteCashiers(file, source);
        WriteDepartments(file, source);
        // Tenders go out in AllData only when the model's currencies are enabled. The lines below
        // set the order of the sections in the file.
        if (source.image.Model.CurrenciesEnabled) WriteTenders(file, source);
        WritePlus(file, source, plus);
        WriteOptions(file, source);
        break;
    }
}

} // namespace

ProgrammingFile BuildProgrammingFile(ProgrammingMode mode, const ProgrammingSource& source,
                                     PluProgramming plus) {
    ProgrammingFile file;
    const EcrConfigImage& image = source.image;
    file.AddUncounted(OpeningLine(image.Credentials.Password));
    WriteSections(file, mode, source, plus);
    // The closing line also carries the password, like the opening line.
    if (image.Model.ClosingLine) file.AddUncounted(ClosingLine(image.Credentials.Password));
    return file;
}

ProgrammingFile BuildSinglePluFile(const ProgrammingSource& source, int plu) {
    ProgrammingFile file;
    WriteSinglePlu(file, source, plu);
    return file;
}
