/*
 * Finds where a register type keeps its data, from the map file. The file is cut into blocks of 17
 * lines: a key line, a base, seven offsets, a second base, six offsets and one further value. Each
 * block whose key fits the wanted type replaces the earlier match.
 */
#include "image/MemoryMap.h"

#include "common/TextLines.h"
#include "common/WholeFile.h"

#include <charconv>
#include <vector>

namespace {

constexpr std::size_t BlockLines = 17;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int32_t LeadingNumber(std::string_view line) {
    line = TrimBlanks(line);
    int32_t value = 0;
    // from_chars leaves value at 0 when no digits lead, so a blank or text line reads as 0.
    std::from_chars(line.data(), line.data() + line.size(), value);
    return value;
}

// Counted from 1 at the base. Worked out wide, so that a garbled file cannot
// overflow; such values are nonsense either way, but harmless ones.
int32_t RelativeOffset(int32_t offset, int32_t base) {
    // Offset 1020 with base 1000 gives 21.
    return static_cast<int32_t>(static_cast<int64_t>(offset) - base + 1);
}

} // namespace

namespace {

int32_t KeyValue(std::string_view text, std::size_t minimumLength) {
    std::string_view head = text.substr(0, 2);
    std::string_view digits = TrimBlanks(head);
    bool number = !digits.empty();
    for (char c : digits)
        number = number && IsDigit(c);
    if (number) return LeadingNumber(digits);
    // A key such as "1A" is not all digits, so it becomes its two character codes as one 16-bit
    // value; a text starting with a blank gives 0, which the caller skips.
    if (text.size() >= minimumLength && text.front() != ' ')
        return static_cast<unsigned char>(text[0]) * 256 + static_cast<unsigned char>(text[1]);
    return 0;
}

} // namespace

int32_t MemoryMapKey(std::string_view text) {
    return KeyValue(text, 2);
}

MemoryMap ParseMemoryMap(std::string_view content, std::string_view typeCode) {
    MemoryMap map;
    const int32_t wanted = MemoryMapKey(typeCode);
    std::vector<std::string_view> lines = SplitTextLines(content);
    for (std::size_t start = 0; start + BlockLines <= lines.size(); start += BlockLines) {
        // A key line of two characters or less that is no number has no key.
        const int32_t key = KeyValue(lines[start], 3);
        // Blocks keyed above the wanted type are skipped, but every fitting block replaces the
        // previous one, even one with a higher key.
        if (key == 0 || key > wanted) continue;
        std::size_t at = start + 1;
        MemoryMap found;
        found.Found = true;
        found.FirstBase = LeadingNumber(lines[at++]);
        for (auto& offset : found.FirstOffsets)
            offset = RelativeOffset(LeadingNumber(lines[at++]), found.FirstBase);
        found.SecondBase = LeadingNumber(lines[at++]);
        for (auto& offset : found.SecondOffsets)
            offset = RelativeOffset(LeadingNumber(lines[at++]), found.SecondBase);
        found.FurtherValue = LeadingNumber(lines[at]);
        map = found;
    }
    return map;
}

MemoryMap LoadMemoryMap(const std::string& path, std::string_view typeCode) {
    auto content = ReadWholeFile(path);
    if (!std::holds_alternative<std::string>(content)) return MemoryMap{};
    return ParseMemoryMap(std::get<std::string>(content), typeCode);
}
