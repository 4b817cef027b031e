/*
 * Builds the printer options and idle-time sections of an options programming file. OptionsWord
 * clears the bits the model fixes from the stored options word. WriteOptions writes both sections
 * with the credentials' password and records them under one options caption.
 */
#include "image/programming/OptionsWord.h"

#include "common/CaptionTable.h"
#include "image/EcrConfigImage.h"
#include "image/ProgrammingLines.h"
#include "image/programming/Encoders.h"
#include "image/programming/SectionCaptions.h"

namespace {
// Model "15" fixes only its tax and add-on VAT bits; the rest of its mask
// describes options it lets the operator set.
constexpr const char* ModelWithTaxBitsOnly = "15";
constexpr uint16_t TaxBits = 0xC000;
} // namespace

uint16_t OptionsWord(const EcrModel& model, const EcrOptions& options) {
    uint16_t fixed = model.OptionMask;
    // For model "15" only the two top bits stay fixed; a mask of 0xC0FF becomes 0xC000, so the
    // lower bits pass from the options.
    if (model.ModelCode == ModelWithTaxBitsOnly) fixed &= TaxBits;
    // With fixed 0xC000 and options 0xC123, the register gets 0x0123.
    return static_cast<uint16_t>(options.PrinterOptions & ~fixed);
}

void WriteOptions(ProgrammingFile& file, const ProgrammingSource& source) {
    const EcrConfigImage& image = source.image;
    const std::string& password = image.Credentials.Password;
    file.Add(SectionHeader(SectionCode::PrinterOptions, password));
    file.Add(ValueLine(OptionsWord(image.Model, image.Options)));
    file.Add(SectionEnd(image.Model.TotalKey, false));
    file.Add(SectionHeader(SectionCode::IdleTimeDisplay, password));
    file.Add(ValueLine(image.Options.IdleTimeOff));
    file.EndSection(source.captions.Caption(SectionCaption::Options));
}
