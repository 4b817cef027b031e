/*
 * Writes the trailer line as its own section, closed by an end line, and then every message. Each
 * text is encoded with the model's bounded line length, and one section-table entry covers both
 * parts.
 */
#include "common/CaptionTable.h"
#include "image/EcrConfigImage.h"
#include "image/ProgrammingLines.h"
#include "image/programming/Encoders.h"
#include "image/programming/ModelBounds.h"
#include "image/programming/SectionCaptions.h"

void WriteTrailerAndMessages(ProgrammingFile& file, const ProgrammingSource& source) {
    const EcrConfigImage& image = source.image;
    const std::string& password = image.Credentials.Password;
    const auto lineLen = static_cast<std::size_t>(ModelBounds::Of(image).lineLen);
    file.Add(SectionHeader(SectionCode::TrailerLine, password));
    file.Add(TextValueLine(image.TrailerLine, lineLen, source.characters));
    file.Add(SectionEnd(image.Model.TotalKey, false));
    // The register closes the messages by itself after the tenth.
    file.Add(SectionHeader(SectionCode::Messages, password));
    // Every message slot from 1 to MaxMessages is sent, even an empty one, so the count reaches
    // the point where the register closes the section itself.
    for (int message = 1; message <= EcrLimits::MaxMessages; ++message)
        file.Add(TextValueLine(image.Messages[message], lineLen, source.characters));
    file.EndSection(source.captions.Caption(SectionCaption::Messages));
}
