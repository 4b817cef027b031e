#pragma once

#include <string>
#include <string_view>

// The station's 8-bit texts (Windows-1252) meet UTF-8 where they leave for
// files other programs read: the sales history, CSV, JSON, the audit log.

// True when the bytes are well-formed UTF-8 (plain ASCII is): no overlong
// form, no surrogate, nothing past U+10FFFF.
bool IsUtf8(std::string_view bytes);

// The station's 8-bit text (Windows-1252) as UTF-8. The five codes
// Windows-1252 leaves undefined become the control characters of the same
// number, so no byte is lost.
std::string Windows1252ToUtf8(std::string_view text);

// UTF-8 as it is; any other text taken as Windows-1252. A text is judged
// whole: one that is not UTF-8 throughout is the station's 8-bit text.
std::string AsUtf8(std::string_view text);
