#pragma once

#include <filesystem>
#include <string>

// A station's identity: generated with its first history (or its first
// backup, whichever comes first) and kept in "station.id" of its data
// folder. The chain's server tells stations apart by it, and a backup
// folder shared by several stations tells their archives apart by it.
namespace StationIdentity {

inline constexpr const char* FileName = "station.id";

// 32 random hex digits.
std::string New();
// Letters, digits, '-', '_' and '.', at most 64: what a file name and a
// server's key can carry (a history of before identities kept its name).
bool Valid(const std::string& id);
// The identity the file holds; "" when there is none or it is not one.
std::string Read(const std::filesystem::path& file);
// Written whole or not at all: a new name over the old.
void Write(const std::filesystem::path& file, const std::string& id);

} // namespace StationIdentity
