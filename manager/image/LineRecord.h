#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CharacterTable;

// Header, trailer and message lines come as LineLen bytes of text; a message
// record carries one byte more, which the station does not use.
std::size_t HeaderRecordSize(int lineLen);
std::size_t MessageRecordSize(int lineLen);

// The first LineLen bytes, translated, at most 24 characters.
std::string DecodeLineRecord(std::string_view record, int lineLen, const CharacterTable& table);
