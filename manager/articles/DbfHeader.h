#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One column of a dBASE table as its descriptor gives it. Offset counts from
// the start of the record, so the deletion mark sits at 0 and the first
// field at 1.
struct DbfField {
    std::string Name;
    char Type = 'C';
    int Width = 0;
    int Decimals = 0;
    int Offset = 0;
};

struct DbfDate {
    int Year = 1900;
    int Month = 1;
    int Day = 1;
    bool operator==(const DbfDate&) const = default;
};

// The fixed part of a table file and its field descriptors, checked against
// the size of the file it came from.
struct DbfHeader {
    static constexpr std::size_t FixedSize = 32;
    static constexpr std::size_t DescriptorSize = 32;
    static constexpr std::size_t CountOffset = 4;
    static constexpr std::size_t DateOffset = 1;
    static constexpr std::size_t MdxFlagOffset = 28;
    static constexpr std::size_t CodePageOffset = 29;

    uint8_t Version = 0x03;
    DbfDate LastUpdate;
    uint32_t RecordCount = 0;
    uint32_t HeaderLength = 0;
    uint32_t RecordLength = 0;
    uint8_t MdxFlag = 0;
    uint8_t CodePage = 0;
    std::vector<DbfField> Fields;

    // Position of record `record` (counted from 0) in the file.
    uint64_t RecordOffset(uint32_t record) const {
        return HeaderLength + static_cast<uint64_t>(record) * RecordLength;
    }
    // Index of the field called `name` (case-insensitive), or -1.
    int FieldIndex(std::string_view name) const;
};

// Checks the first bytes of a table file (`head` holds at least the whole
// header when the file has one) against the file's size. The error text says
// what is wrong in the operator's words.
std::variant<DbfHeader, std::string> ParseDbfHeader(std::string_view head, uint64_t fileSize);

// The bytes 1 to 3 of the header for a date (year counted from 1900).
std::string EncodeDbfDate(const DbfDate& date);
// The bytes 4 to 7 of the header: the record count, little-endian.
std::string EncodeDbfCount(uint32_t count);

// The code page that header byte 29 names, as a decoder name
// ("IBM850", "windows-1252" ...); tables that name none are taken as
// windows-1252, the registers' own character set.
std::string_view CodePageName(uint8_t languageDriver);
