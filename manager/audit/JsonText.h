#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// The little JSON the audit log needs: one flat object a line, string and
// whole-number values only.
namespace JsonText {

// A JSON string literal, quotes included. The station's texts are 8-bit
// (Windows-1252); text that is valid UTF-8 passes as it is, any other byte
// is taken as Windows-1252, so that the log is always UTF-8.
std::string Quote(std::string_view text);

// The members of a flat object, numbers kept as their digits; nullopt when
// the line is not one, or when a string in it is not UTF-8 (as JSON text
// must be, and as Quote writes it).
std::optional<std::map<std::string, std::string>> ParseFlatObject(std::string_view line);

} // namespace JsonText
