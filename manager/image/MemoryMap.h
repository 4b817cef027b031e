#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Where a register type keeps its data, from "ecrprog.mem". Offsets are held
// relative to their base, counted from 1, the way the readers index a dump.
struct MemoryMap {
    bool Found = false; // false: no block matched, the built-in layout stays
    int32_t FirstBase = 0;
    std::array<int32_t, 7> FirstOffsets{};
    int32_t SecondBase = 0;
    std::array<int32_t, 6> SecondOffsets{};
    int32_t FurtherValue = 0;
};

// A type code or a key line as a number: its two digits, or else its two
// characters as a 16-bit value (first × 256 + second), so that the letter
// types of newer models sort after every numbered one.
int32_t MemoryMapKey(std::string_view text);

// The last block of the file whose key is not 0 and at most the type code's
// value; blocks are 17 lines long and a short last block is ignored.
MemoryMap ParseMemoryMap(std::string_view content, std::string_view typeCode);
MemoryMap LoadMemoryMap(const std::string& path, std::string_view typeCode);
