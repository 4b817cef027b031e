#pragma once

#include "image/CharacterTable.h"

#include <string>

// Outcome of loading "ecrprog.chr". A missing or short table still gives a
// usable one (the missing characters go out and come back as blanks), but the
// operator must hear about it once, or texts on the registers turn to blanks
// with no explanation.
struct CharacterTableLoad {
    CharacterTable Table;
    bool Complete = false;
    std::string Problem; // empty when Complete
};

CharacterTableLoad LoadCharacterTable(const std::string& path);
