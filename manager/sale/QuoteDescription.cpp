#include "sale/QuoteDescription.h"

#include "image/CharacterTable.h"

namespace {

constexpr std::size_t ShownCharacters = 11;

} // namespace

std::string ShownDescription(std::string_view description) {
    std::string_view shown = description.substr(0, ShownCharacters);
    while (!shown.empty() && shown.back() == ' ')
        shown.remove_suffix(1);
    if (shown.find_first_not_of(' ') == std::string_view::npos) return {};
    return std::string(shown);
}

std::string QuoteDescription(std::string_view description, const CharacterTable& characters) {
    const std::string shown = ShownDescription(description);
    if (shown.empty()) return {};
    return "\"" + characters.EncodeText(shown) + "\"";
}
