#include "sale/QuoteDescription.h"

#include "image/CharacterTable.h"

namespace {

constexpr std::size_t ShownCharacters = 11;
constexpr char RegisterBlank = ' ';

} // namespace

std::string ShownDescription(std::string_view description) {
    std::string_view shown = description.substr(0, ShownCharacters);
    while (!shown.empty() && shown.back() == ' ')
        shown.remove_suffix(1);
    if (shown.find_first_not_of(' ') == std::string_view::npos) return {};
    return std::string(shown);
}

std::string QuoteDescription(std::string_view description, const CharacterTable& characters) {
    std::string bytes = characters.RegisterText(ShownDescription(description));
    // The register's double quote would end the description early, and a
    // byte below the blank (a character the table gives code 0) is no
    // character on the line at all: both go as the register's blank.
    for (char& c : bytes)
        if (c == '"' || static_cast<unsigned char>(c) < 0x20) c = RegisterBlank;
    // Nothing left to print (no table, or only characters it does not know):
    // the register shows its own department or PLU text instead.
    if (bytes.find_first_not_of(RegisterBlank) == std::string::npos) return {};
    return "\"" + bytes + "\"";
}
