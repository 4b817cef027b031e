#pragma once

#include <string>
#include <string_view>

// The history keeps its text as UTF-8, whatever it came in: the station's
// own 8-bit text (Windows-1252: the registers' names, the reports' labels),
// or an article table's code page (the names of the journal's bookings).

// The station's Windows-1252 text as UTF-8.
std::string Utf8FromStation(std::string_view text);

// Text of the code page `codePage` (a name CodePageName gives) as UTF-8; a
// byte the code page leaves undefined becomes U+FFFD.
std::string Utf8FromCodePage(std::string_view text, std::string_view codePage);

// The code page an article table's header names, found from its file (a
// journal's table is its path without ".journal"); Windows-1252 when the
// file cannot be read.
std::string CodePageOfTable(const std::string& tablePath);
