/*
 * Carries out the shared fuzz helpers. Fail reports and aborts. Input hands out the bytes from the
 * front. SplitFiles cuts one input into two files. A scratch folder is made once per process on
 * the first call to ScratchDir, and WriteFile and RemoveFile act on paths in it. The shipped
 * character table is loaded on first use and must load whole.
 */
#include "FuzzSupport.h"

#include "image/CharacterTable.h"
#include "image/LoadCharacterTable.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fuzz {

void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
    std::abort();
}

uint8_t Input::Byte() {
    if (rest_.empty()) return 0;
    const auto byte = static_cast<uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
}

// substr clamps the count, so Take returns fewer bytes than asked when fewer remain, and removing
// taken.size() keeps rest_ matching what was handed out.
std::string_view Input::Take(std::size_t count) {
    const std::string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(taken.size());
    return taken;
}

// Rest takes everything, so afterwards Empty is true and Byte returns 0.
std::string_view Input::Rest() {
    return Take(rest_.size());
}

// Only the first marker splits, and its bytes belong to neither part, so "a\n--- x ---\nb" with
// marker "\n--- x ---\n" gives "a" and "b"; a later marker stays inside the second file.
TwoFiles SplitFiles(std::string_view content, std::string_view marker) {
    TwoFiles files{content, {}, false};
    const std::size_t at = content.find(marker);
    if (at == std::string_view::npos) return files;
    files.first = content.substr(0, at);
    files.second = content.substr(at + marker.size());
    files.hasSecond = true;
    return files;
}

namespace {

class Scratch {
  public:
    Scratch() {
        // In memory where the system has such a folder: the readers under
        // test read a file on every run.
        std::error_code error;
        // The error_code overload keeps is_directory from throwing where /dev/shm is absent;
        // access also requires that the folder be writable.
        const bool shm =
            std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0;
        const std::filesystem::path base =
            shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
        std::string pattern = (base / "vemo-fuzz-XXXXXX").string();
        // mkdtemp fills in the XXXXXX inside pattern's own buffer, so pattern holds the made
        // folder's path afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make a scratch folder");
        // The trailing separator lets callers append a file name directly.
        dir_ = pattern + "/";
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::string& Dir() const { return dir_; }

  private:
    std::string dir_;
};

} // namespace

const std::string& ScratchDir() {
    // A function-local static is made on first call and destroyed at normal exit; std::abort in
    // Fail skips destructors, so a failing run leaves its folder behind.
    static const Scratch scratch;
    return scratch.Dir();
}

void WriteFile(const std::string& path, std::string_view content) {
    // trunc makes a shorter input leave no bytes of the previous run's file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // The stream state is checked after writing, so a file that failed to open is caught here too.
    if (!out) Fail("cannot write " + path);
}

void RemoveFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

const CharacterTable& ShippedCharacters() {
    static const CharacterTable table = [] {
        // Anything short of a complete load is fatal, so every caller gets a full table.
        CharacterTableLoad load = LoadCharacterTable(VEMO_SHIPPED_CHARACTER_TABLE);
        if (!load.Complete) Fail("the shipped character table does not load: " + load.Problem);
        return load.Table;
    }();
    return table;
}

} // namespace fuzz
