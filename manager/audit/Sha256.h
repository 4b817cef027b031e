#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// SHA-256 (FIPS 180-4), small and self-contained: the audit log needs one
// hash function and nothing else of a crypto library, and the core links no
// library beyond SQLite. Fed in pieces, finished once.
class Sha256 {
  public:
    using Digest = std::array<uint8_t, 32>;

    Sha256();
    void Update(std::string_view bytes);
    Digest Finish();

    // The digest of bytes as 64 lower-case hex digits.
    static std::string Hex(std::string_view bytes);
    static std::string HexOf(const Digest& digest);

  private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> pending_{};
    std::size_t pendingSize_ = 0;
    uint64_t totalBytes_ = 0;
};
