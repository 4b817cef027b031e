#pragma once

#include "sim/RegisterMemory.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vemo::sim {

// Lays out the data a register dumps for each request code, from its memory.
class DumpEncoder {
  public:
    // Sizes chosen for this register's dumps; the station only requires the
    // offsets it reads to be present.
    static constexpr size_t kOptionBlockSize = 768;
    static constexpr size_t kTypeBlockSize = 48;
    static constexpr size_t kCheckBlockSize = 32;
    static constexpr size_t kTotalsBlockSize = 6 * 192;
    static constexpr int kPlusPerRequest = 500;

    // nullopt for a code this register does not know.
    static std::optional<std::vector<uint8_t>> dumpFor(int requestCode,
                                                       const RegisterMemory& memory);

    static std::vector<uint8_t> pluRange(const RegisterMemory& memory, int firstPlu);
    static std::vector<uint8_t> departments(const RegisterMemory& memory);
    static std::vector<uint8_t> cashiers(const RegisterMemory& memory);
    static std::vector<uint8_t> headerAndTrailer(const RegisterMemory& memory);
    static std::vector<uint8_t> messages(const RegisterMemory& memory);
    static std::vector<uint8_t> optionBlock(const RegisterMemory& memory);
    static std::vector<uint8_t> totalsBlock(const RegisterMemory& memory);
    static std::vector<uint8_t> typeBlock(const RegisterMemory& memory);
    static std::vector<uint8_t> salesMemoryCheck(const RegisterMemory& memory);
    static std::vector<uint8_t> tenders(const RegisterMemory& memory);

    // First PLU number of a PLU request code, or 0 when it is none.
    static int firstPluOfRequest(int requestCode);
};

} // namespace vemo::sim
