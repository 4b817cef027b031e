#pragma once

#include <optional>
#include <string>

// The owner's password for the pages: an Argon2id hash (libsodium's
// crypto_pwhash_str, salt and costs inside the string) in "web-password" in
// the data folder, readable by its owner only. The password itself is never
// kept.
namespace WebPassword {

inline constexpr const char* FileName = "web-password";
// Shorter passwords are refused when set.
inline constexpr std::size_t Shortest = 8;

// Writes the hash of `password` beside the data (whole or not at all); an
// error to tell the person otherwise.
std::optional<std::string> Store(const std::string& dataFolder, const std::string& password);

// The stored hash, or nothing with `error` saying why (none set, unreadable).
std::optional<std::string> Load(const std::string& dataFolder, std::string& error);

// Whether `password` is the one `hash` was made of; in time independent of
// where they differ.
bool Matches(const std::string& hash, const std::string& password);

} // namespace WebPassword
