/*
 * Builds the single records of a programming session: opening and closing lines, section headers
 * carrying the password, start and value lines each closed by "=", and section ends with the total
 * key.
 */
#include "image/ProgrammingLines.h"

#include "image/CharacterTable.h"

#include <string>

namespace {
std::string CodeText(SectionCode code) {
    return std::to_string(static_cast<int>(code));
}
} // namespace

EcrRecord OpeningLine(std::string_view password) {
    // With password "1234=" this gives "627=1234=0=K", differing from the closing line only in 0
    // for 1.
    return CodeText(SectionCode::OpenClose) + "=" + std::string(password) + "0=K";
}

EcrRecord ClosingLine(std::string_view password) {
    return CodeText(SectionCode::OpenClose) + "=" + std::string(password) + "1=K";
}

EcrRecord SectionHeader(SectionCode code, std::string_view password) {
    return CodeText(code) + "=" + std::string(password);
}

EcrRecord SingleItemHeader(SectionCode code, std::string_view password, int item) {
    return SectionHeader(code, password) + std::to_string(item) + "=";
}

EcrRecord StartLine(int firstItem) {
    return std::to_string(firstItem) + "=";
}

EcrRecord ValueLine(int64_t value) {
    return std::to_string(value) + "=";
}

EcrRecord TextValueLine(std::string_view text, std::size_t maxChars, const CharacterTable& table) {
    // Cut to maxChars before encoding, so the limit counts station characters.
    return table.EncodeText(text.substr(0, maxChars)) + "=";
}

EcrRecord BarCodeValueLine(std::string_view barCode) {
    return std::string(barCode) + "=";
}

EcrRecord GapLine() {
    return "=";
}

EcrRecord SectionEnd(char totalKey, bool withK) {
    // With TotalKey 'X' and withK this gives "XK", which the register acknowledges with "E".
    std::string line(1, totalKey);
    if (withK) line += 'K';
    return line;
}

EcrRecord SingleItemValueLine(std::string_view value, char totalKey) {
    return std::string(value) + "=" + SectionEnd(totalKey, true);
}
