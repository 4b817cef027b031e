/*
 * Checks the fixed 32-byte header and field descriptors of a dBASE III or IV table against the
 * file's size, and turns each defect it finds into a message for the operator. It also encodes the
 * date and count bytes that are written back. ParseDbfHeader runs CheckVersion on the fixed part
 * and bounds the header length. It then lets ReadFields build the fields with their record
 * offsets, and requires the widths to add up to the record length and the file to hold every
 * counted record.
 */
#include "articles/DbfHeader.h"

#include <cctype>

namespace {

// Builds the value from its last byte down: bytes 10 27 with size 2 give 0x2710, which is 10000.
uint32_t ReadLittleEndian(std::string_view bytes, std::size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::string FieldName(std::string_view descriptor) {
    std::string name;
    // Stops at the first NUL or after 11 bytes, so a name that fills all 11 bytes without a NUL is
    // still read.
    for (std::size_t i = 0; i < 11 && descriptor[i] != '\0'; ++i)
        name += descriptor[i];
    return name;
}

std::string Hex(uint8_t value) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    return std::string("0x") + Digits[value >> 4] + Digits[value & 15];
}

std::variant<DbfHeader, std::string> CheckVersion(std::string_view head) {
    const auto version = static_cast<uint8_t>(head[0]);
    // A version byte whose low three bits are 4 is refused as dBASE 7 before the general test, so
    // the operator gets the hint to convert the table.
    if ((version & 0x07) == 0x04)
        return "it is a dBASE 7 table (version byte " + Hex(version) +
               "); save it as a dBASE IV table first";
    if (version != 0x03 && version != 0x83 && version != 0x8B)
        return "it is not a dBASE III or IV table (version byte " + Hex(version) + ")";
    if (head[15] != 0) return "the table is encrypted";
    DbfHeader header;
    header.Version = version;
    // The year byte counts from 1900, so its range of 0 to 255 covers 1900 to 2155; month and day
    // are taken as stored.
    header.LastUpdate = {1900 + static_cast<uint8_t>(head[1]), static_cast<uint8_t>(head[2]),
                         static_cast<uint8_t>(head[3])};
    header.RecordCount = ReadLittleEndian(head, DbfHeader::CountOffset, 4);
    header.HeaderLength = ReadLittleEndian(head, 8, 2);
    header.RecordLength = ReadLittleEndian(head, 10, 2);
    header.MdxFlag = static_cast<uint8_t>(head[DbfHeader::MdxFlagOffset]);
    header.CodePage = static_cast<uint8_t>(head[DbfHeader::CodePageOffset]);
    return header;
}

// Reads the descriptors up to the 0x0D mark, or to the end of the header.
std::string ReadFields(std::string_view head, DbfHeader& header) {
    std::size_t at = DbfHeader::FixedSize;
    // Starts at 1 because byte 0 of each record is the deletion mark: widths 10 and 8 give offsets
    // 1 and 11.
    int offset = 1;
    while (at < header.HeaderLength && head[at] != '\x0D') {
        // A descriptor cut short by the header length is refused rather than read past;
        // ParseDbfHeader has already made sure head reaches HeaderLength.
        if (at + DbfHeader::DescriptorSize > header.HeaderLength)
            return "the field descriptors run past the header";
        const std::string_view descriptor = head.substr(at, DbfHeader::DescriptorSize);
        DbfField field;
        field.Name = FieldName(descriptor);
        field.Type = static_cast<char>(std::toupper(static_cast<unsigned char>(descriptor[11])));
        field.Width = static_cast<uint8_t>(descriptor[16]);
        field.Decimals = static_cast<uint8_t>(descriptor[17]);
        field.Offset = offset;
        const std::string where =
            "field " + std::to_string(header.Fields.size() + 1) + " (" + field.Name + ")";
        if (field.Name.empty()) return where + " has no name";
        if (field.Width == 0) return where + " has width 0";
        // Only N and F fields must keep their decimals below their width, so N5.5 is refused,
        // while byte 17 of other types goes unchecked.
        if ((field.Type == 'N' || field.Type == 'F') && field.Decimals >= field.Width)
            return where + " has more decimals than its width allows";
        offset += field.Width;
        header.Fields.push_back(std::move(field));
        at += DbfHeader::DescriptorSize;
    }
    if (header.Fields.empty()) return "the table has no fields";
    return {};
}

} // namespace

int DbfHeader::FieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        const std::string& candidate = Fields[i].Name;
        // Names of different length never match; equal lengths compare byte by byte after toupper,
        // and the first match wins.
        if (candidate.size() != name.size()) continue;
        bool same = true;
        for (std::size_t c = 0; c < name.size() && same; ++c)
            same = std::toupper(static_cast<unsigned char>(candidate[c])) ==
                   std::toupper(static_cast<unsigned char>(name[c]));
        if (same) return static_cast<int>(i);
    }
    return -1;
}

std::variant<DbfHeader, std::string> ParseDbfHeader(std::string_view head, uint64_t fileSize) {
    // Both the file and head must cover the 32 fixed bytes, because CheckVersion reads up to byte
    // 29 of head without further checks.
    if (fileSize < DbfHeader::FixedSize || head.size() < DbfHeader::FixedSize)
        return std::string("the file is too short to be a dBASE table");
    auto checked = CheckVersion(head);
    if (auto* error = std::get_if<std::string>(&checked)) return *error;
    DbfHeader header = std::get<DbfHeader>(std::move(checked));
    // The header must hold at least one byte beyond the fixed part and no more than the file or
    // head holds, so each read in ReadFields stays inside head.
    if (header.HeaderLength < DbfHeader::FixedSize + 1 || header.HeaderLength > fileSize ||
        header.HeaderLength > head.size())
        return "the header length " + std::to_string(header.HeaderLength) +
               " does not fit the file";
    if (std::string error = ReadFields(head, header); !error.empty()) return error;
    // Starts at 1 for the deletion mark. With at least one field of width 1 or more, a matching
    // RecordLength is at least 2, so the division below is never by zero.
    uint32_t widths = 1;
    for (const DbfField& field : header.Fields)
        widths += static_cast<uint32_t>(field.Width);
    if (widths != header.RecordLength)
        return "the field widths add up to " + std::to_string(widths) +
               " bytes but the header gives records of " + std::to_string(header.RecordLength);
    // This is the end of the last counted record: a header of 97, a record length of 19 and a
    // count of 3 need 97 + 3 × 19 = 154 bytes. Bytes after that point are allowed.
    const uint64_t needed = header.RecordOffset(header.RecordCount);
    if (needed > fileSize)
        return "the header counts " + std::to_string(header.RecordCount) +
               " records but the file holds only " +
               std::to_string((fileSize - header.HeaderLength) / header.RecordLength);
    return header;
}

std::string EncodeDbfDate(const DbfDate& date) {
    // Years outside 1900 to 2155 are clamped to those ends instead of wrapping; month and day go
    // in unchecked.
    int year = date.Year - 1900;
    if (year < 0) year = 0;
    if (year > 255) year = 255;
    return {static_cast<char>(year), static_cast<char>(date.Month), static_cast<char>(date.Day)};
}

std::string EncodeDbfCount(uint32_t count) {
    std::string bytes(4, '\0');
    // Writes the lowest byte first: 258 becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xFF);
    return bytes;
}

std::string_view CodePageName(uint8_t languageDriver) {
    switch (languageDriver) {
    case 0x01:
        return "IBM437";
    case 0x02:
        return "IBM850";
    case 0x64:
        return "IBM852";
    case 0x65:
        return "IBM866";
    case 0x66:
        return "IBM865";
    case 0xC8:
        return "windows-1250";
    case 0xC9:
        return "windows-1251";
    case 0xCB:
        return "windows-1253";
    case 0xCA:
        return "windows-1254";
    // Any byte not listed, 0 included, ends up here.
    default:
        return "windows-1252";
    }
}
