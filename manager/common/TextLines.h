#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The station's text files end their lines in CR LF; files edited on Linux
// end them in LF alone. Both split the same way, and the CR never becomes
// part of a text.
std::vector<std::string_view> SplitTextLines(std::string_view content);

// Appends a code point of the Basic Multilingual Plane as UTF-8.
void AppendUtf8(std::string& out, uint32_t point);

// Removes blanks (and tabs) at both ends.
std::string_view TrimBlanks(std::string_view text);
