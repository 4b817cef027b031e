#pragma once

#include <string>
#include <string_view>

class CharacterTable;

// The characters of an article's description that the register shows: at
// most 11, without the blanks that pad the field. Empty for a description of
// blanks only.
std::string ShownDescription(std::string_view description);

// The description in the register's character codes, between double quotes;
// empty for a description of blanks only.
std::string QuoteDescription(std::string_view description, const CharacterTable& characters);
