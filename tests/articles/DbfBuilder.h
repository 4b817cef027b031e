/*
 * Builds dBASE table files as raw byte strings. TableShape gives the header bytes and the field
 * list, and TestRow or Article give the rows. BuildDbf lays them out in order: a 32-byte header,
 * one 32-byte descriptor per field, a 0x0D terminator, one record per row and a closing 0x1A.
 * BuildArticleDbf falls back to ArticleLayout when a shape has no fields. HeaderCount reads the
 * record count back from bytes 4 to 7, so tests can check what the station wrote.
 */
#pragma once

// Table files made by hand, byte by byte, so that the tests do not trust the
// station's own writer to make what its reader reads.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// type is the descriptor's type letter; width and decimals are each written as a single byte, at
// offsets 16 and 17 of the descriptor.
struct TestField {
    std::string name;
    char type;
    int width;
    int decimals = 0;
};

struct TestRow {
    std::vector<std::string> values; // as the file shows them, unpadded
    bool deleted = false;
};

// The defaults give a version byte of 0x03 and a code page byte of 0x03, which
// CodePageComesFromHeaderByte29 expects to read as windows-1252.
struct TableShape {
    std::vector<TestField> fields;
    uint8_t version = 0x03;
    uint8_t codePage = 0x03;
    uint8_t mdxFlag = 0;
    // Stored as year minus 1900 in header byte 1, so the default year is written as 124, the value
    // HeaderDateFollowsTheFirstWriteOfEachDay checks before any write.
    int year = 2024, month = 1, day = 15;
};

// The article layout as a shop's table has it.
inline std::vector<TestField> ArticleLayout() {
    return {{"BAR_CODE", 'C', 14},    {"NAME", 'C', 20},         {"PRICE", 'N', 8},
            {"MAJOR", 'N', 3},        {"MAJOR_PLU", 'L', 1},     {"INTERNAL", 'L', 1},
            {"SOLD_QTY", 'N', 10, 3}, {"STOCK_QTY", 'N', 10, 3}, {"SOLD_AMT", 'N', 10},
            {"LINK", 'C', 14},        {"MIN_STOCK", 'N', 8, 2}};
}

// Cuts the value to the field's width, then fills the rest with blanks: in front for N and F
// fields, behind for all others. For PRICE (N8), "150" becomes five blanks and then "150".
inline std::string Pad(const TestField& field, const std::string& value) {
    std::string text = value.substr(0, static_cast<std::size_t>(field.width));
    const std::string blanks(static_cast<std::size_t>(field.width) - text.size(), ' ');
    return field.type == 'N' || field.type == 'F' ? blanks + text : text + blanks;
}

// Emits the low `bytes` bytes of value, least significant first, and drops any higher bytes:
// 0x0181 with 2 gives 0x81 then 0x01.
inline std::string LittleEndian(uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

inline std::string BuildDbf(const TableShape& shape, const std::vector<TestRow>& rows) {
    // Starts at 1 for the deletion flag byte that opens every record; the article layout's widths
    // sum to 99, so each article record is 100 bytes.
    int recordLength = 1;
    for (const TestField& f : shape.fields)
        recordLength += f.width;
    // A 32-byte file header, 32 bytes per descriptor and one terminator byte: eleven article
    // fields give 385.
    const int headerLength = 32 + 32 * static_cast<int>(shape.fields.size()) + 1;
    std::string out;
    out += static_cast<char>(shape.version);
    out += static_cast<char>(shape.year - 1900);
    out += static_cast<char>(shape.month);
    out += static_cast<char>(shape.day);
    out += LittleEndian(static_cast<uint32_t>(rows.size()), 4);
    out += LittleEndian(static_cast<uint32_t>(headerLength), 2);
    out += LittleEndian(static_cast<uint32_t>(recordLength), 2);
    // Bytes 12 to 27 stay zero; DbfHeaderRefused sets byte 15 in this range to make the table read
    // as encrypted.
    out += std::string(16, '\0');
    out += static_cast<char>(shape.mdxFlag);
    out += static_cast<char>(shape.codePage);
    out += std::string(2, '\0');
    for (const TestField& f : shape.fields) {
        // resize pads a short name with NULs, or cuts a long one, to exactly 11 bytes. The type at
        // byte 11, four zeros, width, decimals and 14 zeros complete the 32 bytes.
        std::string descriptor = f.name;
        descriptor.resize(11, '\0');
        descriptor += f.type;
        descriptor += std::string(4, '\0');
        descriptor += static_cast<char>(f.width);
        descriptor += static_cast<char>(f.decimals);
        descriptor += std::string(14, '\0');
        out += descriptor;
    }
    out += '\x0D';
    for (const TestRow& row : rows) {
        // '*' marks a deleted record and a blank marks a live one; the station's own deletes are
        // checked for the same mark.
        out += row.deleted ? '*' : ' ';
        // A row with fewer values than fields gets all-blank fields for the rest.
        for (std::size_t i = 0; i < shape.fields.size(); ++i)
            out += Pad(shape.fields[i], i < row.values.size() ? row.values[i] : "");
    }
    out += '\x1A';
    return out;
}

// One article row, field by field in the article layout's order.
struct Article {
    std::string code;
    std::string name = "ITEM";
    std::string price = "100";
    std::string major = "1";
    std::string majorPlu = "F";
    std::string internal = "F";
    std::string soldQty = "0.000";
    std::string stockQty = "0.000";
    std::string soldAmt = "0";
    std::string link = "0";
    std::string minStock = "0.00";
    bool deleted = false;

    // The value order must match ArticleLayout, because BuildDbf pairs values with fields by
    // position.
    TestRow Row() const {
        return {{code, name, price, major, majorPlu, internal, soldQty, stockQty, soldAmt, link,
                 minStock},
                deleted};
    }
};

inline std::string BuildArticleDbf(const std::vector<Article>& articles, TableShape shape = {}) {
    // An empty field list means the article layout, so a caller can change the header bytes
    // without restating the fields.
    if (shape.fields.empty()) shape.fields = ArticleLayout();
    std::vector<TestRow> rows;
    for (const Article& a : articles)
        rows.push_back(a.Row());
    return BuildDbf(shape, rows);
}

// Reads bytes 7 down to 4 and shifts each one in, which assembles the little-endian count. The
// string must hold at least 8 bytes.
inline uint32_t HeaderCount(const std::string& bytes) {
    uint32_t count = 0;
    for (int i = 3; i >= 0; --i)
        count = (count << 8) | static_cast<uint8_t>(bytes[4 + static_cast<std::size_t>(i)]);
    return count;
}
