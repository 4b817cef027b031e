#pragma once

#include <string>
#include <string_view>

// The station's 8-bit text (Windows-1252) as UTF-8, for files read by other
// programs. The five codes Windows-1252 leaves undefined become the control
// characters of the same number, so no byte is lost.
std::string Windows1252ToUtf8(std::string_view text);
