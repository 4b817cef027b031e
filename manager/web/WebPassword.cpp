/*
 * Stores, loads and checks the owner's password hash with libsodium's crypto_pwhash string
 * functions, starting the library once on first use. Store hashes with the interactive limits and
 * writes the file through WriteFileWhole under an owner-only umask. Load reads the string and
 * checks its shape, and Matches verifies a password against it.
 */
#include "web/WebPassword.h"

#include "common/WholeFile.h"
#include "files/AtomicFileWriter.h"

#include <sodium.h>
#include <sys/stat.h>

namespace WebPassword {

namespace {

bool SodiumReady() {
    // sodium_init returns 1 when already started, hence >= 0. The function-local static runs it
    // once, even across threads.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

std::optional<std::string> Store(const std::string& dataFolder, const std::string& password) {
    // The length is counted in bytes.
    if (password.size() < Shortest)
        return "the password needs at least " + std::to_string(Shortest) + " characters";
    if (!SodiumReady()) return std::string("libsodium could not be started");
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::string("the password could not be hashed (out of memory)");
    const std::string path = dataFolder + FileName;
    // Made readable by its owner only before the hash goes in.
    const mode_t before = ::umask(077);
    auto failed = WriteFileWhole(path, std::string(hash) + "\n");
    ::umask(before);
    if (failed) return failed->Describe();
    ::chmod(path.c_str(), 0600);
    return std::nullopt;
}

std::optional<std::string> Load(const std::string& dataFolder, std::string& error) {
    const std::string path = dataFolder + FileName;
    if (!FileExists(path)) {
        error = "no password is set: run vemo web passwd";
        return std::nullopt;
    }
    auto read = ReadWholeFile(path);
    if (auto* failure = std::get_if<FileError>(&read)) {
        error = failure->Describe();
        return std::nullopt;
    }
    std::string hash = std::get<std::string>(read);
    // Trailing CR and LF are dropped, so the file loads whichever line ending it ends with.
    while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r'))
        hash.pop_back();
    // The string must start with the hash prefix and be shorter than STRBYTES, the length Matches
    // also requires before handing c_str to the verifier.
    if (hash.rfind(crypto_pwhash_STRPREFIX, 0) != 0 || hash.size() >= crypto_pwhash_STRBYTES) {
        error = path + ": not a password hash: set it again with vemo web passwd";
        return std::nullopt;
    }
    return hash;
}

bool Matches(const std::string& hash, const std::string& password) {
    // Verifying rehashes with the salt and costs stored in `hash`, so each check costs as much as
    // a hashing.
    if (!SodiumReady() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

} // namespace WebPassword
