#pragma once

#include <cstdint>

namespace vemo::link {

// Where the line that starts at data[start] ends (exclusive). A register
// takes at most 16 bytes a line; a quoted string is kept whole when it fits
// the 16-byte window, so the cut falls after the last closing quote in the
// window or before the last opening one.
int NextLineCut(const uint8_t* data, int length, int start);

} // namespace vemo::link
