#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A text record handed whole to the link as one message. "=" closes a field
// the way the enter key of the register's keyboard does; a record ending in
// "K" ends a key sequence, which the register acknowledges with "E".
using EcrRecord = std::string;

inline constexpr std::size_t MaxEcrRecordLength = 50;

// The service code of the register set: it opens every data request and
// unlocks fiscal header programming.
inline constexpr std::string_view ServiceCodeText = "73184";
inline constexpr int ServiceCodeValue = 73184;
