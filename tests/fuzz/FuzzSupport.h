#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

class CharacterTable;

// What every fuzz target shares: the check that stops the run (so that
// libFuzzer keeps the input), taking an input apart, and files on disk for
// the readers that only read files.
namespace fuzz {

// Prints what broke and aborts; libFuzzer saves the input that did it.
[[noreturn]] void Fail(const std::string& what);

inline void Require(bool holds, const char* what) {
    if (!holds) Fail(what);
}

// The input, taken from the front: steering bytes first, then content.
class Input {
  public:
    Input(const uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}

    bool Empty() const { return rest_.empty(); }
    // 0 once the input is used up.
    uint8_t Byte();
    std::string_view Take(std::size_t count);
    std::string_view Rest();

  private:
    std::string_view rest_;
};

// The two files of one input (a data file and its inventory file, a
// defaults file and "Font.ini"): split at the first `marker` line. Without
// the marker the second part is absent (second is false).
struct TwoFiles {
    std::string_view first;
    std::string_view second;
    bool hasSecond = false;
};
TwoFiles SplitFiles(std::string_view content, std::string_view marker);

// A folder of this process (in /dev/shm, or else the system's temporary
// folder), removed at exit. Its path ends with a separator.
const std::string& ScratchDir();
void WriteFile(const std::string& path, std::string_view content);
void RemoveFile(const std::string& path);

// The character table the program ships with, loaded once.
const CharacterTable& ShippedCharacters();

} // namespace fuzz
