/*
 * Creates, checks, reads and stores a station identity. New draws hex digits from random_device.
 * Read keeps the file's trimmed first line only when Valid accepts it. Write puts the text in a
 * ".new" file beside the target and renames it over the old one.
 */
#include "common/StationIdentity.h"

#include <cctype>
#include <fstream>
#include <random>

namespace StationIdentity {

std::string New() {
    std::random_device random;
    static constexpr char Digits[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i)
        id += Digits[random() & 15];
    return id;
}

bool Valid(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (const char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            return false;
    return true;
}

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string id;
    std::getline(in, id);
    // Trimming lets a line ending in CR or blanks still pass Valid.
    while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back())))
        id.pop_back();
    return Valid(id) ? id : std::string();
}

void Write(const std::filesystem::path& file, const std::string& id) {
    const std::filesystem::path temporary = file.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << id << "\n";
        out.flush();
        // A failed write returns before the rename, so the file named `file` keeps its old
        // content.
        if (!out) return;
    }
    std::error_code ignored;
    std::filesystem::rename(temporary, file, ignored);
    // When the rename fails, the temporary file is removed and the old file stays in place.
    if (ignored) std::filesystem::remove(temporary, ignored);
}

} // namespace StationIdentity
