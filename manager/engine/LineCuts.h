#pragma once

#include <string_view>

// The link sends a message as lines of at most 16 bytes, cut after the last
// closing quote or before the last opening one in each 16-byte window, so
// that a quoted text that fits is never split; this counts with the link's
// own cutting code. The register carries out each line by itself and
// answers "E" to a line that ends in K.
//
// How many lines of `message` end in K once the link has cut it.
int LinesEndingInK(std::string_view message);

// How many lines the link cuts `message` into (an empty one is a lone CR).
int LineCount(std::string_view message);
