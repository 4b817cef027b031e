#pragma once

#include <string>
#include <string_view>

// The article table's text is in the code page its header names
// (CodePageName); the station's own characters, which "ecrprog.chr" is
// indexed by, are Windows-1252. A character the station has no place for
// becomes '?', as the article tab shows it. A code page not listed (the
// station's own among them) is taken as it is.
std::string StationText(std::string_view tableText, std::string_view codePage);
