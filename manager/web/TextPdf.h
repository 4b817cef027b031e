#pragma once

#include <string>
#include <string_view>

// A PDF of plain text in a fixed-width face, one line of the text a line of
// the page, A4, as many pages as it takes: a saved report printed as it
// reads. The core keeps no PDF writer of its own (the window's printouts
// are drawn by its toolkit), and a report's text needs none of a layout
// library: the base-14 Courier face with the Windows-1252 encoding every
// PDF reader has. Characters outside Windows-1252 print as '?'.
std::string TextPdf(std::string_view utf8Text, std::string_view title);
