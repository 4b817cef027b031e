#pragma once

#include <array>
#include <string_view>

// The English texts the station ships with; entry 227 has no text.
const std::array<std::string_view, 228>& BuiltInCaptions();
