#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

// SHA-256 (FIPS 180-4) for the audit log's chain and the backups' manifest,
// from the system's libcrypto (OpenSSL, maintained and checked there; the
// PostgreSQL client library loads it anyway). Fed in pieces, finished once.
class Sha256 {
  public:
    using Digest = std::array<uint8_t, 32>;

    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(std::string_view bytes);
    Digest Finish();

    // The digest of bytes as 64 lower-case hex digits.
    static std::string Hex(std::string_view bytes);
    static std::string HexOf(const Digest& digest);

  private:
    struct Free {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> context_;
};
