#pragma once

#include <string>

// The captions carry blanks at both ends to sit well in a message box; a
// terminal line reads better without them.
std::string TrimBlanks(const std::string& text);
