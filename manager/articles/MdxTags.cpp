/*
 * Reads a production index file's tag names, key expressions and FOR flags, finds such a file
 * beside a table, and tests whether a key expression names a field. ParseMdxTags takes the tag
 * count from the header, caps it at MostTags, and walks fixed-size entries. Each entry holds a
 * name and a page number, and that page holds the key expression and the FOR flag. An entry whose
 * page lies past the bytes is skipped. The three functions keep no shared state and can be called
 * in any order.
 */
#include "articles/MdxTags.h"

#include <cctype>
#include <cstdint>
#include <filesystem>

namespace {

constexpr std::size_t TagCountOffset = 28;
constexpr std::size_t TagTableOffset = 544;
constexpr std::size_t TagEntrySize = 32;
constexpr std::size_t TagNameOffset = 4;
constexpr std::size_t TagNameSize = 11;
constexpr std::size_t PageSize = 512;
constexpr std::size_t KeyExpressionOffset = 24;
constexpr std::size_t KeyExpressionSize = 220;
constexpr std::size_t ForFlagOffset = 245;
// A tag table holds at most 47 entries: the rest of the 2 kB header block.
constexpr std::size_t MostTags = 47;

// Least significant byte first: the loop starts at the highest byte and shifts each lower one in,
// so the bytes 0x34 0x12 with size 2 give 0x1234. The caller must make sure at + size lies within
// bytes.
uint32_t LittleEndian(std::string_view bytes, std::size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::string TextUpToNul(std::string_view bytes) {
    // With no NUL, find gives npos and substr keeps the whole field. Trailing spaces are then
    // trimmed as well.
    const std::size_t end = bytes.find('\0');
    std::string_view text = bytes.substr(0, end);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

} // namespace

std::vector<MdxTag> ParseMdxTags(std::string_view bytes) {
    std::vector<MdxTag> tags;
    // This check also covers the two-byte count read at TagCountOffset.
    if (bytes.size() < TagTableOffset) return tags;
    std::size_t count = LittleEndian(bytes, TagCountOffset, 2);
    if (count > MostTags) count = MostTags;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = TagTableOffset + i * TagEntrySize;
        if (entry + TagEntrySize > bytes.size()) break;
        // The page number is multiplied in 64 bits, so a large page number cannot wrap round to an
        // offset that looks valid.
        const uint64_t header = static_cast<uint64_t>(LittleEndian(bytes, entry, 4)) * PageSize;
        // Page 0 marks an entry with no header. Checking the bytes up to and including the flag
        // byte also covers the key expression, which ends before it.
        if (header == 0 || header + ForFlagOffset + 1 > bytes.size()) continue;
        const auto at = static_cast<std::size_t>(header);
        MdxTag tag;
        tag.Name = TextUpToNul(bytes.substr(entry + TagNameOffset, TagNameSize));
        tag.KeyExpression = TextUpToNul(bytes.substr(at + KeyExpressionOffset, KeyExpressionSize));
        tag.HasForClause = bytes[at + ForFlagOffset] != 0;
        // An entry whose name is blank or all NUL is read and then dropped.
        if (!tag.Name.empty()) tags.push_back(std::move(tag));
    }
    return tags;
}

std::string FindMdxFile(const std::string& tablePath) {
    std::filesystem::path path(tablePath);
    // The extensions are tried in this order on the same path, and the first regular file found
    // wins. Filesystem errors count as not found.
    for (const char* extension : {".mdx", ".MDX", ".Mdx"}) {
        path.replace_extension(extension);
        std::error_code ignored;
        if (std::filesystem::is_regular_file(path, ignored)) return path.string();
    }
    return {};
}

bool ExpressionUsesField(std::string_view expression, std::string_view fieldName) {
    if (fieldName.empty()) return false;
    // Every start position is tried. A match must have no letter, digit or underscore on either
    // side, so in "UPPER(NAMES)" the field NAME at position 6 is rejected because an 'S' follows
    // it.
    for (std::size_t at = 0; at + fieldName.size() <= expression.size(); ++at) {
        if (at > 0 && IsNameChar(expression[at - 1])) continue;
        const std::size_t end = at + fieldName.size();
        if (end < expression.size() && IsNameChar(expression[end])) continue;
        bool same = true;
        for (std::size_t c = 0; c < fieldName.size() && same; ++c)
            same = Upper(expression[at + c]) == Upper(fieldName[c]);
        if (same) return true;
    }
    return false;
}
