#pragma once

#include <string>
#include <string_view>

class CharacterTable;

// The characters of an article's description that the register shows: at
// most 11, without the blanks that pad the field. Empty for a description of
// blanks only.
std::string ShownDescription(std::string_view description);

// The description as register bytes (the station-to-register direction of
// the character table, code + 31 for each character), between double
// quotes; the register prints it as it stands. Empty when nothing of it
// would print.
std::string QuoteDescription(std::string_view description, const CharacterTable& characters);
