/*
 * Computes SHA-256 through libcrypto's EVP digest interface, with the context owned by a
 * unique_ptr whose deleter frees it. Update may be fed any number of times before a single Finish,
 * and Hex does both for one buffer. Any libcrypto failure prints to standard error and aborts
 * instead of returning a wrong digest.
 */
#include "audit/Sha256.h"

#include <cstdio>
#include <cstdlib>
#include <openssl/evp.h>

namespace {

// A hash that cannot be computed (no memory for the context) must not be
// written as some other one: the chain would break silently.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "vemo: SHA-256: %s\n", what);
    std::abort();
}

} // namespace

void Sha256::Free::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1)
        Fail("libcrypto gave no digest context");
}

Sha256::~Sha256() = default;

void Sha256::Update(std::string_view bytes) {
    // Empty input skips the call entirely.
    if (!bytes.empty() && EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) != 1)
        Fail("libcrypto refused the input");
}

Sha256::Digest Sha256::Finish() {
    Digest digest{};
    unsigned int size = 0;
    // The size check requires all 32 bytes of the digest to be filled.
    if (EVP_DigestFinal_ex(context_.get(), digest.data(), &size) != 1 || size != digest.size())
        Fail("libcrypto gave no digest");
    return digest;
}

std::string Sha256::HexOf(const Digest& digest) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(64);
    for (uint8_t byte : digest) {
        text.push_back(Digits[byte >> 4]);
        text.push_back(Digits[byte & 15]);
    }
    return text;
}

std::string Sha256::Hex(std::string_view bytes) {
    Sha256 hash;
    hash.Update(bytes);
    return HexOf(hash.Finish());
}
