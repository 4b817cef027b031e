/*
 * Builds a .dbf-style article table file: a 32-byte header, one 32-byte descriptor for each field
 * of Layout, a closing byte, then one 117-byte record per row and an end byte. ShopCode, ShopField
 * and ShopRecord make each row's text from its row number alone, so a table of a given size comes
 * out the same on every run. WriteShopTable writes the header, then the records through a buffer
 * that is flushed each time it passes 1 MiB.
 */
#pragma once

// A generated article table at a shop's scale and beyond, written straight
// to disk row by row (a million rows never sit in memory as values).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace bench {

// Fields as a shop's table has them: 117-byte records.
struct Shape {
    const char* name;
    char type;
    int width;
    int decimals;
};
inline constexpr Shape Layout[] = {
    {"BAR_CODE", 'C', 14, 0}, {"NAME", 'C', 30, 0},      {"PRICE", 'N', 10, 0},
    {"MAJOR", 'N', 4, 0},     {"MAJOR_PLU", 'L', 1, 0},  {"INTERNAL", 'L', 1, 0},
    {"SOLD_QTY", 'N', 10, 3}, {"STOCK_QTY", 'N', 10, 3}, {"SOLD_AMT", 'N', 12, 0},
    {"LINK", 'C', 14, 0},     {"MIN_STOCK", 'N', 10, 3}};

// Both forms give 13 digits. Row 7 gives "2000007000000", and row 42 gives "8000000000042".
inline std::string ShopCode(uint32_t row) {
    char text[16];
    if (row % 100 == 7) // an in-store code: value digits zeroed
        std::snprintf(text, sizeof text, "2%06u000000", row % 1000000);
    else
        std::snprintf(text, sizeof text, "80%011u", row);
    return text;
}

// N fields are right-aligned, and every other field is left-aligned, each padded with blanks to
// its width. Every value that ShopRecord passes fits its field.
inline std::string ShopField(const Shape& shape, const std::string& value) {
    const std::string blanks(static_cast<std::size_t>(shape.width) - value.size(), ' ');
    return shape.type == 'N' ? blanks + value : value + blanks;
}

// Every 50th row is a deposit-style article with major 0 that links to the
// row after it.
inline std::string ShopRecord(uint32_t row) {
    const bool linked = row % 50 == 3;
    // The values follow Layout's order. A linked row's LINK is the code of the next row, and LINK
    // is "0" on every other row.
    const std::string values[] = {ShopCode(row),
                                  "ARTICLE " + std::to_string(row),
                                  std::to_string(100 + row % 5000),
                                  linked ? "0" : std::to_string(1 + row % 16),
                                  "F",
                                  "F",
                                  "0.000",
                                  std::to_string(row % 300) + ".000",
                                  "0",
                                  linked ? ShopCode(row + 1) : "0",
                                  "5.000"};
    // The leading blank is the record's first byte. With the field widths summing to 116, it makes
    // the 117 bytes that WriteShopTable declares.
    std::string record = " ";
    for (std::size_t i = 0; i < std::size(Layout); ++i)
        record += ShopField(Layout[i], values[i]);
    return record;
}

inline void WriteShopTable(const std::string& path, uint32_t rows) {
    std::string header(32, '\0');
    const int recordLength = 117;
    // 11 fields give 32 + 352 + 1 = 385. The 1 is the 0x0D byte that closes the descriptors.
    const int headerLength = 32 + 32 * static_cast<int>(std::size(Layout)) + 1;
    header[0] = 0x03;
    header[1] = 126, header[2] = 1, header[3] = 1;
    // The row count is stored little-endian in bytes 4 to 7. For example, 100000 (0x186A0) is
    // stored as A0 86 01 00.
    for (int i = 0; i < 4; ++i)
        header[4 + static_cast<std::size_t>(i)] = static_cast<char>((rows >> (8 * i)) & 0xFF);
    header[8] = static_cast<char>(headerLength & 0xFF),
    header[9] = static_cast<char>(headerLength >> 8);
    header[10] = static_cast<char>(recordLength & 0xFF),
    header[11] = static_cast<char>(recordLength >> 8);
    header[29] = 0x03;
    for (const Shape& shape : Layout) {
        // The name goes into the descriptor's first bytes and the type into byte 11. The width and
        // decimals are single bytes at 16 and 17, which all of Layout's values fit.
        std::string descriptor(32, '\0');
        std::copy_n(shape.name, std::char_traits<char>::length(shape.name), descriptor.begin());
        descriptor[11] = shape.type;
        descriptor[16] = static_cast<char>(shape.width);
        descriptor[17] = static_cast<char>(shape.decimals);
        header += descriptor;
    }
    header += '\x0D';
    std::ofstream out(path, std::ios::binary);
    out << header;
    std::string block;
    for (uint32_t row = 0; row < rows; ++row) {
        block += ShopRecord(row);
        // Flushing once the block passes 1 MiB keeps memory bounded whatever the row count.
        if (block.size() > (1 << 20)) out << block, block.clear();
    }
    out << block << '\x1A';
}

} // namespace bench
