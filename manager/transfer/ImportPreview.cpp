/*
 * Turns a parsed CSV file into a preview of what importing it would do to the article table,
 * writing nothing. Preview first maps each header column to a table field, picks the decimal mark
 * from the numeric columns and finds money columns written with decimals. RowOf then builds one
 * PlanRow per record, encoding each cell with EncodeCell into the record's After bytes and keeping
 * a key for the row in keys_. Two later passes read those keys to refuse codes met twice and links
 * that reach no taken row, and the table must have room for the new rows. PreviewImport runs one
 * Preview and returns its ChangePlan or a FileError.
 */
#include "transfer/ImportPreview.h"

#include "articles/ArticleTable.h"
#include "browse/SearchCode.h"
#include "common/CsvText.h"
#include "common/TextLines.h"
#include "transfer/ArticleCsv.h"
#include "transfer/CodePageText.h"
#include "transfer/PlanText.h"
#include "transfer/ShelfLabels.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace {

// Byte-wise toupper, used to match header names, the Key option and logical words without regard
// to case; the unsigned char cast keeps bytes above 0x7F from reaching toupper as negative values.
std::string Upper(std::string_view text) {
    std::string upper;
    for (char c : text)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Strips only spaces and tabs from both ends, so " 12\t" reads as "12"; the result views the
// caller's buffer, which must outlive it.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The cell as refusal messages show it: EchoText's form of it between double quotes.
std::string Quoted(std::string_view text) {
    return "\"" + EchoText(text) + "\"";
}

// The first control character of a text (C0, DEL, and in UTF-8 C1), if any:
// the register would print or obey it, and a terminal showing the table too.
std::optional<unsigned char> ControlCharacter(std::string_view text, bool utf8) {
    // Checks byte by byte. In UTF-8 a C1 character is the byte 0xC2 followed by 0x80 to 0x9F, and
    // the second byte is returned so that ControlName names the C1 code itself; when utf8 is false
    // those bytes are not looked at, the text being in the table's code page.
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7F) return byte;
        if (utf8 && byte == 0xC2 && at + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[at + 1]);
            if (next >= 0x80 && next <= 0x9F) return next;
        }
    }
    return std::nullopt;
}

// A name the operator can look up: the usual abbreviation for the common ones, else two hex
// digits, so 0x1F gives "0x1F" (high nibble 1, low nibble 15 as F) and 0x85 gives "0x85".
std::string ControlName(unsigned char byte) {
    switch (byte) {
    case 0x07:
        return "BEL";
    case 0x08:
        return "BS";
    case 0x09:
        return "TAB";
    case 0x0A:
        return "LF";
    case 0x0D:
        return "CR";
    case 0x1B:
        return "ESC";
    case 0x7F:
        return "DEL";
    default:
        break;
    }
    static const char Hex[] = "0123456789ABCDEF";
    return std::string("0x") + Hex[byte >> 4] + Hex[byte & 15];
}

// The field's shape for messages: type, width and decimals when it has any, so N of width 10 with
// 2 decimals gives "N10.2" and with none "N10".
std::string Shape(const DbfField& field) {
    std::string shape = field.Type + std::to_string(field.Width);
    if (field.Decimals > 0) shape += "." + std::to_string(field.Decimals);
    return shape;
}

// A cell's bytes for a field, or why the field cannot take it.
struct Cell {
    std::string Bytes;
    std::string Refusal;
};

// Bytes stay empty; callers tell a refusal by a non-empty Refusal, never by the bytes.
Cell Refused(std::string why) {
    return {{}, std::move(why)};
}

// A number as a spreadsheet writes it, with the file's decimal mark; exact,
// never through a binary fraction.
Cell NumberCell(const DbfField& field, std::string_view text, char decimalMark) {
    // The first pass copies the text and turns the file's decimal mark into '.', allowing a sign
    // only as the first character and one mark only: with ',' as the mark "-12,50" becomes
    // "-12.50", while "1.234,5" is refused for its '.', and so are spaces, a second mark or an
    // exponent. A lone sign has no digits and is refused too; ",5" has one and passes.
    std::string plain(text);
    bool point = false, digits = false;
    for (std::size_t at = 0; at < plain.size(); ++at) {
        char& c = plain[at];
        if ((c == '-' || c == '+') && at == 0) continue;
        if (c == decimalMark && !point) {
            c = '.';
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
        } else {
            return Refused(field.Name + ": " + Quoted(text) + " is not a number");
        }
    }
    if (!digits) return Refused(field.Name + ": " + Quoted(text) + " is not a number");
    if (point) {
        const std::size_t dot = plain.find('.');
        const std::string_view places = std::string_view(plain).substr(dot + 1);
        const auto kept = static_cast<std::size_t>(field.Decimals);
        // Places past the field's decimals are taken only when all are zeros: with 2 decimals
        // "3.1400" passes, as nothing but zeros follows the second place, and "3.145" is refused
        // rather than rounded.
        if (places.size() > kept && places.find_first_not_of('0', kept) != std::string_view::npos)
            return Refused(field.Name + ": " + std::string(text) +
                           " has more decimals than the field (" + Shape(field) + ") keeps");
    }
    // Whether the value is beyond what ReadScaled can read or its encoded bytes overflow the
    // field's width, the message is the same.
    const auto scaled = ReadScaled(plain, field.Decimals);
    if (!scaled)
        return Refused(field.Name + ": " + std::string(text) + " does not fit the field (" +
                       Shape(field) + ")");
    FieldBytes bytes = EncodeScaled(field, *scaled);
    if (!bytes.Fits())
        return Refused(field.Name + ": " + std::string(text) + " does not fit the field (" +
                       Shape(field) + ")");
    return {std::move(bytes.Bytes), {}};
}

// Accepts the true and false words below in any case; the byte written is T or F and the rest of
// the field spaces, so "yes" in a field of width 1 is "T". An empty cell does not arrive here, as
// EncodeCell blanks it first.
Cell LogicalCell(const DbfField& field, std::string_view text) {
    static const std::unordered_set<std::string> truths = {"T", "Y", "1", "TRUE", "YES"};
    static const std::unordered_set<std::string> falsehoods = {"F", "N", "0", "FALSE", "NO"};
    const std::string upper = Upper(text);
    std::string bytes(static_cast<std::size_t>(field.Width), ' ');
    if (truths.contains(upper))
        bytes[0] = 'T';
    else if (falsehoods.contains(upper))
        bytes[0] = 'F';
    else if (!upper.empty())
        return Refused(field.Name + ": " + Quoted(text) + " is not T or F");
    return {std::move(bytes), {}};
}

// The letters of Latin-1 and Latin Extended-A written decomposed, as some
// systems write them (a letter, then a combining accent), and the one
// character each stands for: the code pages hold only the composed ones.
struct Composition {
    // Mark is the combining accent's code point, Base the ASCII letter it follows, Composed the
    // one code point the pair stands for.
    uint16_t Mark;
    char Base;
    uint16_t Composed;
};
// Searched entry by entry by Composed for each letter followed by an accent, matching Mark and
// Base together; a pair added here is one more that Composed joins.
constexpr Composition Compositions[] = {
    {0x300, 'A', 0x0C0}, {0x300, 'E', 0x0C8}, {0x300, 'I', 0x0CC}, {0x300, 'O', 0x0D2},
    {0x300, 'U', 0x0D9}, {0x300, 'a', 0x0E0}, {0x300, 'e', 0x0E8}, {0x300, 'i', 0x0EC},
    {0x300, 'o', 0x0F2}, {0x300, 'u', 0x0F9}, {0x301, 'A', 0x0C1}, {0x301, 'C', 0x106},
    {0x301, 'E', 0x0C9}, {0x301, 'I', 0x0CD}, {0x301, 'L', 0x139}, {0x301, 'N', 0x143},
    {0x301, 'O', 0x0D3}, {0x301, 'R', 0x154}, {0x301, 'S', 0x15A}, {0x301, 'U', 0x0DA},
    {0x301, 'Y', 0x0DD}, {0x301, 'Z', 0x179}, {0x301, 'a', 0x0E1}, {0x301, 'c', 0x107},
    {0x301, 'e', 0x0E9}, {0x301, 'i', 0x0ED}, {0x301, 'l', 0x13A}, {0x301, 'n', 0x144},
    {0x301, 'o', 0x0F3}, {0x301, 'r', 0x155}, {0x301, 's', 0x15B}, {0x301, 'u', 0x0FA},
    {0x301, 'y', 0x0FD}, {0x301, 'z', 0x17A}, {0x302, 'A', 0x0C2}, {0x302, 'C', 0x108},
    {0x302, 'E', 0x0CA}, {0x302, 'G', 0x11C}, {0x302, 'H', 0x124}, {0x302, 'I', 0x0CE},
    {0x302, 'J', 0x134}, {0x302, 'O', 0x0D4}, {0x302, 'S', 0x15C}, {0x302, 'U', 0x0DB},
    {0x302, 'W', 0x174}, {0x302, 'Y', 0x176}, {0x302, 'a', 0x0E2}, {0x302, 'c', 0x109},
    {0x302, 'e', 0x0EA}, {0x302, 'g', 0x11D}, {0x302, 'h', 0x125}, {0x302, 'i', 0x0EE},
    {0x302, 'j', 0x135}, {0x302, 'o', 0x0F4}, {0x302, 's', 0x15D}, {0x302, 'u', 0x0FB},
    {0x302, 'w', 0x175}, {0x302, 'y', 0x177}, {0x303, 'A', 0x0C3}, {0x303, 'I', 0x128},
    {0x303, 'N', 0x0D1}, {0x303, 'O', 0x0D5}, {0x303, 'U', 0x168}, {0x303, 'a', 0x0E3},
    {0x303, 'i', 0x129}, {0x303, 'n', 0x0F1}, {0x303, 'o', 0x0F5}, {0x303, 'u', 0x169},
    {0x304, 'A', 0x100}, {0x304, 'E', 0x112}, {0x304, 'I', 0x12A}, {0x304, 'O', 0x14C},
    {0x304, 'U', 0x16A}, {0x304, 'a', 0x101}, {0x304, 'e', 0x113}, {0x304, 'i', 0x12B},
    {0x304, 'o', 0x14D}, {0x304, 'u', 0x16B}, {0x306, 'A', 0x102}, {0x306, 'E', 0x114},
    {0x306, 'G', 0x11E}, {0x306, 'I', 0x12C}, {0x306, 'O', 0x14E}, {0x306, 'U', 0x16C},
    {0x306, 'a', 0x103}, {0x306, 'e', 0x115}, {0x306, 'g', 0x11F}, {0x306, 'i', 0x12D},
    {0x306, 'o', 0x14F}, {0x306, 'u', 0x16D}, {0x307, 'C', 0x10A}, {0x307, 'E', 0x116},
    {0x307, 'G', 0x120}, {0x307, 'I', 0x130}, {0x307, 'Z', 0x17B}, {0x307, 'c', 0x10B},
    {0x307, 'e', 0x117}, {0x307, 'g', 0x121}, {0x307, 'z', 0x17C}, {0x308, 'A', 0x0C4},
    {0x308, 'E', 0x0CB}, {0x308, 'I', 0x0CF}, {0x308, 'O', 0x0D6}, {0x308, 'U', 0x0DC},
    {0x308, 'Y', 0x178}, {0x308, 'a', 0x0E4}, {0x308, 'e', 0x0EB}, {0x308, 'i', 0x0EF},
    {0x308, 'o', 0x0F6}, {0x308, 'u', 0x0FC}, {0x308, 'y', 0x0FF}, {0x30A, 'A', 0x0C5},
    {0x30A, 'U', 0x16E}, {0x30A, 'a', 0x0E5}, {0x30A, 'u', 0x16F}, {0x30B, 'O', 0x150},
    {0x30B, 'U', 0x170}, {0x30B, 'o', 0x151}, {0x30B, 'u', 0x171}, {0x30C, 'C', 0x10C},
    {0x30C, 'D', 0x10E}, {0x30C, 'E', 0x11A}, {0x30C, 'L', 0x13D}, {0x30C, 'N', 0x147},
    {0x30C, 'R', 0x158}, {0x30C, 'S', 0x160}, {0x30C, 'T', 0x164}, {0x30C, 'Z', 0x17D},
    {0x30C, 'c', 0x10D}, {0x30C, 'd', 0x10F}, {0x30C, 'e', 0x11B}, {0x30C, 'l', 0x13E},
    {0x30C, 'n', 0x148}, {0x30C, 'r', 0x159}, {0x30C, 's', 0x161}, {0x30C, 't', 0x165},
    {0x30C, 'z', 0x17E}, {0x327, 'C', 0x0C7}, {0x327, 'G', 0x122}, {0x327, 'K', 0x136},
    {0x327, 'L', 0x13B}, {0x327, 'N', 0x145}, {0x327, 'R', 0x156}, {0x327, 'S', 0x15E},
    {0x327, 'T', 0x162}, {0x327, 'c', 0x0E7}, {0x327, 'g', 0x123}, {0x327, 'k', 0x137},
    {0x327, 'l', 0x13C}, {0x327, 'n', 0x146}, {0x327, 'r', 0x157}, {0x327, 's', 0x15F},
    {0x327, 't', 0x163}, {0x328, 'A', 0x104}, {0x328, 'E', 0x118}, {0x328, 'I', 0x12E},
    {0x328, 'U', 0x172}, {0x328, 'a', 0x105}, {0x328, 'e', 0x119}, {0x328, 'i', 0x12F},
    {0x328, 'u', 0x173},
};

// A UTF-8 text with each ASCII letter and the combining accent after it
// that Latin-1 or Latin Extended-A holds as one character made into that
// character (as Unicode's composed form, NFC, has them); the rest as it is.
std::string Composed(std::string_view text) {
    // Every combining accent from U+0300 to U+036F is two bytes in UTF-8 whose first is 0xCC or
    // 0xCD, so a text with neither byte cannot hold one and is returned as it is.
    if (text.find('\xCC') == std::string_view::npos && text.find('\xCD') == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        out += text[at];
        // Each byte is copied first; only an ASCII byte with two more bytes after it can be a
        // letter with an accent, so non-ASCII letters and a letter at the very end stay as they
        // are.
        if (at + 2 >= text.size() || static_cast<unsigned char>(text[at]) >= 0x80) continue;
        const auto lead = static_cast<unsigned char>(text[at + 1]);
        const auto trail = static_cast<unsigned char>(text[at + 2]);
        if ((lead != 0xCC && lead != 0xCD) || (trail & 0xC0) != 0x80) continue;
        // Decodes the two-byte accent: CC 81 gives (0x0C << 6) | 0x01 = 0x301.
        const auto mark = static_cast<uint16_t>(((lead & 0x1F) << 6) | (trail & 0x3F));
        for (const Composition& c : Compositions)
            if (c.Mark == mark && c.Base == text[at]) {
                // On a match the letter just copied is replaced by the composed character and the
                // two accent bytes are skipped; a second accent on the same letter is copied
                // unchanged, as its first byte is not ASCII.
                out.pop_back();
                AppendUtf8(out, c.Composed);
                at += 2;
                break;
            }
    }
    return out;
}

// The first character of a UTF-8 text that the code page cannot hold, named
// so that the operator can find it: ": U+0301 ...". A combining accent means
// the text was written decomposed (NFD), as some systems do.
std::string Unheld(std::string_view text, const CodePageText& codePage) {
    // Steps by the length the lead byte announces, clipped to the text's end, and asks the code
    // page about each character on its own; an empty result means every character converted.
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        length = std::min(length, text.size() - at);
        const std::string_view character = text.substr(at, length);
        if (!codePage.FromUtf8(character)) {
            // Keeps the lead byte's payload bits (0x7F >> length keeps 5 for two bytes, 4 for
            // three, 3 for four) and appends six bits per continuation byte: C3 A9 gives (3 << 6)
            // | 0x29 = 0xE9, named "U+00E9".
            uint32_t point = length == 1 ? byte : byte & (0x7F >> length);
            for (std::size_t next = 1; next < length; ++next)
                point = (point << 6) | (static_cast<unsigned char>(character[next]) & 0x3F);
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(point));
            // An accent still on its own here followed a letter the composition table lacks, or
            // another accent, so the message says how to save the file instead of only naming a
            // character.
            if (point >= 0x300 && point <= 0x36F)
                return std::string(": ") + name +
                       ", an accent written apart from its letter (decomposed text): save the "
                       "file with composed characters (NFC)";
            return std::string(": ") + name + " \"" + std::string(character) + "\"";
        }
        at += length;
    }
    return {};
}

// How EncodeCell reads a file's cells. CodePage is dereferenced for every UTF-8 text cell, so it
// must be set before any encoding; Run points it at Preview's own codePage_.
struct Reading {
    bool Utf8 = true;
    char DecimalMark = '.';
    const CodePageText* CodePage = nullptr;
};

// Gives exactly field.Width bytes or a refusal. A cell blank after trimming is all spaces whatever
// the type; numbers and logicals go their own ways, every other type through the text path below.
Cell EncodeCell(const DbfField& field, std::string_view cell, const Reading& reading) {
    const std::string_view text = Trim(cell);
    const auto width = static_cast<std::size_t>(field.Width);
    if (text.empty()) return {std::string(width, ' '), {}};
    switch (field.Type) {
    case 'N':
    case 'F':
        return NumberCell(field, text, reading.DecimalMark);
    case 'L':
        return LogicalCell(field, text);
    default:
        break;
    }
    // A text the export kept from being run as a formula comes back as it was.
    const std::string restored = field.Type == 'C' ? RestoreFormula(text) : std::string(text);
    // Control characters are looked for in the cell as restored, before conversion, so a tab or
    // line end that a quoted field carried is refused rather than stored.
    if (const auto control = ControlCharacter(restored, reading.Utf8))
        return Refused(field.Name + ": " + Quoted(text) + " holds a control character (" +
                       ControlName(*control) + ")");
    std::string bytes = restored;
    // A UTF-8 file is composed and converted to the table's code page; a file read as the code
    // page is taken byte for byte.
    if (reading.Utf8) {
        const std::string composed = Composed(restored);
        auto converted = reading.CodePage->FromUtf8(composed);
        if (!converted)
            return Refused(field.Name + ": " + Quoted(text) + " holds a character the table's " +
                           "code page (" + reading.CodePage->CodePage() + ") cannot hold" +
                           Unheld(composed, *reading.CodePage));
        bytes = std::move(*converted);
    }
    // A date is checked after conversion, for form only: exactly eight digits, so "2024-01-05" is
    // refused.
    if (field.Type == 'D' &&
        (bytes.size() != 8 || bytes.find_first_not_of("0123456789") != std::string::npos))
        return Refused(field.Name + ": " + Quoted(text) + " is not a date as YYYYMMDD");
    // Length is measured in the converted bytes; what fits is padded with spaces to the width.
    if (bytes.size() > width)
        return Refused(field.Name + ": " + Quoted(text) + " is longer than the field's " +
                       std::to_string(width) + " characters");
    return {bytes + std::string(width - bytes.size(), ' '), {}};
}

// Whether two field texts hold the same value, whatever their padding.
bool SameValue(const DbfField& field, std::string_view a, std::string_view b) {
    // Numbers compare by value at the field's decimals, so " 12.5" and "12.50 " are equal in a
    // field with 2 decimals; logicals by what ReadLogical reads; every other type by its trimmed
    // text. RowOf uses this so that a cell which only re-pads a field is no change, and LinkOf to
    // leave a LINK the table already holds unchecked.
    switch (field.Type) {
    case 'N':
    case 'F':
        return ReadScaled(a, field.Decimals) == ReadScaled(b, field.Decimals);
    case 'L':
        return ReadLogical(a) == ReadLogical(b);
    default:
        return TrimField(a) == TrimField(b);
    }
}

// The row the station adds for a new code, before the file's values: an
// article that cannot be sold until completed.
std::string EmptyArticle(const DbfFile& file) {
    // Starts with the byte a DBF record has before its fields, a space for a record not deleted.
    // Each article field gets a zero, blank or false value by its kind, a character LINK gets "0",
    // which NoLink reads as no link, and a field beyond ArticleFieldCount or one EncodeField
    // cannot fit becomes spaces of its width, so no field is left out of the record.
    std::string bytes(1, ' ');
    for (std::size_t field = 0; field < file.FieldCount(); ++field) {
        const DbfField& shape = file.FieldAt(field);
        DbfValue value = 0.0;
        if (field == BarCodeField) value = std::string();
        if (field == NameField) value = std::string(" ");
        if (field == MajorPluField || field == InternalField) value = false;
        if (field == LinkField && shape.Type == 'C') value = std::string("0");
        FieldBytes empty;
        if (field < ArticleFieldCount) empty = EncodeField(shape, value);
        bytes += empty.Fits() && !empty.Bytes.empty()
                     ? empty.Bytes
                     : std::string(static_cast<std::size_t>(shape.Width), ' ');
    }
    return bytes;
}

// Empty or all zeros, as "", "0" or "000", is no link.
bool NoLink(std::string_view link) {
    return link.find_first_not_of('0') == std::string_view::npos;
}

// Used once per import: Run fills columns_, keys_ and plan_ and moves the plan out. It keeps
// references to the table, the CSV and the file name, and reading_ points into its own codePage_,
// so it must not be copied or moved once Run has begun.
class Preview {
  public:
    Preview(const ArticleTable& table, const CsvDocument& csv, const std::string& fileName)
        : table_(table), file_(table.File()), csv_(csv), fileName_(fileName),
          codePage_(table.CodePage()) {}

    // The order matters: columns_ must be known before the numeric columns are picked; the decimal
    // mark before FindDecimalMoney and RowOf, which read reading_; keys_ grows beside plan_.Rows
    // because the later passes index both by row; and duplicates are refused before links, so a
    // link to a duplicated code is refused as reaching a refused row.
    std::variant<ChangePlan, FileError> Run(const ImportOptions& options) {
        if (auto error = MatchColumns(options)) return *error;
        plan_.What = "import";
        plan_.Source = fileName_;
        plan_.Encoding = csv_.Utf8 ? "UTF-8" : std::string(table_.CodePage());
        plan_.Separator = csv_.Separator;
        std::vector<std::size_t> numeric;
        // Only columns matched to N or F fields count, so commas in a name column do not make ','
        // the decimal mark.
        for (std::size_t column = 0; column < columns_.size(); ++column)
            if (columns_[column] >= 0) {
                const char type = file_.FieldAt(static_cast<std::size_t>(columns_[column])).Type;
                if (type == 'N' || type == 'F') numeric.push_back(column);
            }
        reading_ = {csv_.Utf8, DetectDecimalMark(csv_, numeric), &codePage_};
        plan_.DecimalMark = reading_.DecimalMark;
        FindDecimalMoney();
        plan_.Rows.reserve(csv_.Records.size());
        keys_.reserve(csv_.Records.size());
        for (const CsvRecord& record : csv_.Records) {
            keys_.emplace_back();
            plan_.Rows.push_back(RowOf(record, keys_.back()));
        }
        RefuseDuplicates();
        RefuseDanglingLinks();
        std::size_t added = plan_.Count(PlanStatus::New);
        if (std::string why = table_.RoomFor(added); !why.empty())
            return FileError{fileName_, 0, "nothing can be imported: " + why};
        return std::move(plan_);
    }

  private:
    // The Key option may name only the bar-code field, by the table's name for it or by BAR_CODE,
    // in any case.
    std::optional<FileError> MatchColumns(const ImportOptions& options) {
        const std::string barCodeName = Upper(file_.FieldAt(BarCodeField).Name);
        if (!options.Key.empty() && Upper(options.Key) != barCodeName &&
            Upper(options.Key) != "BAR_CODE")
            return FileError{fileName_, 0,
                             "an import is keyed by " + file_.FieldAt(BarCodeField).Name +
                                 " only, not by " + options.Key};
        // Each header cell is trimmed and matched without case; BAR_CODE also reaches the bar-code
        // field when the table names it otherwise. Fields of types other than C, N, F, L and D
        // count as unmatched. columns_ gets one entry per header column, -1 for an ignored one, so
        // a record's cell and its field share an index. Only a matched name seen twice is an
        // error; two unmatched columns of one name are both ignored.
        std::unordered_map<std::string, std::size_t> seen;
        for (std::size_t column = 0; column < csv_.Header.size(); ++column) {
            const std::string raw(Trim(csv_.Header[column]));
            const std::string name = Upper(raw);
            int field = file_.Header().FieldIndex(name);
            if (field < 0 && name == "BAR_CODE") field = BarCodeField;
            if (field >= 0) {
                const char type = file_.FieldAt(static_cast<std::size_t>(field)).Type;
                if (type != 'C' && type != 'N' && type != 'F' && type != 'L' && type != 'D')
                    field = -1;
            }
            if (field >= 0 && seen.contains(name))
                return FileError{fileName_, csv_.HeaderLine,
                                 "the column " + raw + " is there twice"};
            seen[name] = column;
            // Sale figures are left out unless TakeFigures asks for them, and listed apart from
            // unknown columns so the preview can say the table's figures are kept.
            if (IsSaleFigure(field) && !options.TakeFigures) {
                plan_.IgnoredFigures.push_back(raw);
                columns_.push_back(-1);
                continue;
            }
            columns_.push_back(field);
            if (field < 0) plan_.IgnoredColumns.push_back(raw.empty() ? "(no name)" : raw);
            if (field == BarCodeField) keyColumn_ = column;
        }
        // Without a bar-code column no row could be found or keyed, so the file is refused at its
        // header line.
        if (!keyColumn_)
            return FileError{fileName_, csv_.HeaderLine,
                             "no " + file_.FieldAt(BarCodeField).Name +
                                 " column: not a file of articles"};
        return std::nullopt;
    }

    // A money field of whole price units (PRICE, SOLD_AMT) with decimals in
    // the file: a supplier's column in currency units. Taking "12.00" as 12
    // and refusing "12.50" would take half the column a hundred times too
    // low; the register's decimals are not the table's to know, so the
    // column is refused whole, each cell with the line that shows why.
    void FindDecimalMoney() {
        // Only PRICE and SOLD_AMT columns of type N or F with no decimals are looked at; SOLD_AMT
        // reaches here only with TakeFigures. The first record whose trimmed cell holds the
        // decimal mark marks the column with its line; records too short for the column are
        // skipped, as RowOf refuses them anyway.
        for (std::size_t column = 0; column < columns_.size(); ++column) {
            const int field = columns_[column];
            if (field != PriceField && field != SoldAmtField) continue;
            const DbfField& shape = file_.FieldAt(static_cast<std::size_t>(field));
            if (shape.Decimals != 0 || (shape.Type != 'N' && shape.Type != 'F')) continue;
            for (const CsvRecord& record : csv_.Records) {
                if (column >= record.Fields.size()) continue;
                if (Trim(record.Fields[column]).find(reading_.DecimalMark) ==
                    std::string_view::npos)
                    continue;
                decimalMoney_[column] = record.Line;
                break;
            }
        }
    }

    std::string DecimalMoneyRefusal(std::size_t column, std::string_view cell) const {
        const DbfField& shape = file_.FieldAt(static_cast<std::size_t>(columns_[column]));
        const std::string unit = shape.Name + " is in whole units of the register's smallest "
                                              "price unit (12.50 is 1250 with two decimals)";
        if (cell.find(reading_.DecimalMark) != std::string_view::npos)
            return shape.Name + ": " + Quoted(cell) + " has more decimals than the field (" +
                   Shape(shape) + ") keeps: " + unit;
        return shape.Name + ": the column has decimals (line " +
               std::to_string(decimalMoney_.at(column)) + "), so " + Quoted(cell) +
               " may be in another unit: " + unit;
    }

    // The sold quantity, stock quantity and sold amount fields, which MatchColumns leaves out
    // unless TakeFigures is set.
    static bool IsSaleFigure(int field) {
        return field == SoldQtyField || field == StockQtyField || field == SoldAmtField;
    }

    // The table's rows whose code holds something before its first digit 1
    // to 9 (leading zeros), by the code "By Code" searches: a spreadsheet
    // that took the code for a number has dropped those zeros.
    const std::unordered_map<std::string, std::vector<uint32_t>>& PaddedCodes() {
        // Built once, on the first lookup that neither the written code nor its search form finds
        // directly, and only over visible records. A stored "00123" is listed under "123"; a
        // record FindCode does not return for its own code is left out, so one stored code counts
        // once, while two stored spellings such as "0123" and "00123" both land under "123" and
        // make it ambiguous.
        if (padded_) return *padded_;
        padded_.emplace();
        for (uint32_t record = 0; record < table_.RecordCount(); ++record) {
            if (!table_.IsVisible(record)) continue;
            const std::string_view code = table_.Text(record, BarCodeField);
            const auto search = ParseSearchCode(code);
            if (!search || *search == code) continue;
            auto& records = (*padded_)[*search];
            // The bar-code key answers for the lowest record of a code.
            if (table_.FindCode(code) == record) records.push_back(record);
        }
        return *padded_;
    }

    // The row a code of the file stands for: first as written, as a sale
    // finds it; then as "By Code" searches it, when that finds one row.
    struct Found {
        std::optional<uint32_t> Record;
        std::vector<uint32_t> Candidates; // more than one: which is meant is unclear
    };
    // Tries the digits as written, then the search form, each through the table's bar-code key,
    // then the padded codes: one padded match is taken, several come back as Candidates with no
    // Record, none gives neither.
    Found FindInTable(const std::string& written, const std::string& search) {
        if (auto record = table_.FindCode(written)) return {record, {}};
        if (auto record = table_.FindCode(search)) return {record, {}};
        const auto& padded = PaddedCodes();
        const auto at = padded.find(search);
        if (at == padded.end()) return {};
        if (at->second.size() == 1) return {at->second.front(), {}};
        return {std::nullopt, at->second};
    }

    // Refusals return early with their reason. key stays empty when the row is refused before its
    // code is read; it becomes "n" and the search form once the code parses, then "r" and the
    // record when the table has the row, so two lines reaching one record by different spellings,
    // say "0123" and "123", share a key. Cells past the header's count are allowed only when
    // blank: with three header columns "a,b,c," is taken, "a,b" and "a,b,c,d" are not.
    PlanRow RowOf(const CsvRecord& record, std::string& key) {
        PlanRow row;
        row.Line = record.Line;
        const std::vector<std::string>& cells = record.Fields;
        const std::string_view rawCode = *keyColumn_ < cells.size() ? Trim(cells[*keyColumn_]) : "";
        row.Code = std::string(rawCode);
        bool extraFilled = false;
        for (std::size_t column = columns_.size(); column < cells.size(); ++column)
            extraFilled = extraFilled || !Trim(cells[column]).empty();
        if (cells.size() < columns_.size() || extraFilled)
            return Refuse(row, std::to_string(cells.size()) + " fields where the header has " +
                                   std::to_string(columns_.size()));
        const auto code = ParseSearchCode(rawCode);
        if (!code) {
            if (rawCode.find_first_of("123456789") == std::string_view::npos)
                return Refuse(row, "the code " + Quoted(rawCode) + " has no digit 1 to 9");
            return Refuse(row, "the code " + Quoted(rawCode) +
                                   " has a character that is not a digit after its first digit");
        }
        // The digits as written, leading zeros kept: what a register sends.
        std::string written;
        for (char c : rawCode)
            if (c >= '0' && c <= '9') written += c;
        row.Code = written;
        key = "n" + *code;
        const DbfField& codeField = file_.FieldAt(BarCodeField);
        // The width is checked before any lookup and before the code is padded into a new row's
        // field, which needs the width to be at least the code's length.
        if (written.size() > static_cast<std::size_t>(codeField.Width))
            return Refuse(row, "the code " + written + " is longer than the field's " +
                                   std::to_string(codeField.Width) + " characters");
        // Several padded candidates are refused rather than guessed, listing each table code so
        // the operator can write the one meant.
        const Found found = FindInTable(written, *code);
        if (!found.Candidates.empty()) {
            std::string codes;
            for (uint32_t candidate : found.Candidates)
                codes +=
                    (codes.empty() ? "" : ", ") + std::string(table_.Text(candidate, BarCodeField));
            return Refuse(row, "the code " + written + " may be any of the table's " + codes +
                                   ": write it as the table has it");
        }
        // A found row is shown by the table's code as stored, not as the file wrote it.
        row.Record = found.Record;
        if (row.Record) {
            row.Code = std::string(table_.Text(*row.Record, BarCodeField));
            key = "r" + std::to_string(*row.Record);
        }
        // Before is a copy of the stored record; After starts from it, or for a new row from
        // EmptyArticle, and takes the cells below.
        row.Before = row.Record ? std::string(file_.Record(*row.Record)) : std::string();
        row.After = row.Record ? row.Before : EmptyArticle(file_);
        // A new row takes the code as written, as a register will send it.
        if (!row.Record)
            row.After.replace(
                static_cast<std::size_t>(codeField.Offset),
                static_cast<std::size_t>(codeField.Width),
                written +
                    std::string(static_cast<std::size_t>(codeField.Width) - written.size(), ' '));
        // Every cell is tried even after one fails, so the preview lists all reasons at once.
        // Unmatched columns and the key column are skipped; the key is already in After. For a
        // table row, a cell equal in value to what After holds leaves the bytes untouched, so
        // re-padding or trailing zeros is no change; otherwise the cell's bytes, exactly the
        // field's width, overwrite it at the field's offset.
        for (std::size_t column = 0; column < columns_.size(); ++column) {
            if (columns_[column] < 0 || column == *keyColumn_) continue;
            const auto field = static_cast<std::size_t>(columns_[column]);
            const DbfField& shape = file_.FieldAt(field);
            // An empty number keeps what the row has: a blank PRICE would
            // sell the article at 0.
            if ((shape.Type == 'N' || shape.Type == 'F') && Trim(cells[column]).empty()) continue;
            if (decimalMoney_.contains(column)) {
                row.Reasons.push_back(DecimalMoneyRefusal(column, Trim(cells[column])));
                continue;
            }
            Cell cell = EncodeCell(shape, cells[column], reading_);
            if (!cell.Refusal.empty()) {
                row.Reasons.push_back(std::move(cell.Refusal));
                continue;
            }
            const auto at = static_cast<std::size_t>(shape.Offset);
            const std::string_view now = file_.FieldIn(row.After, field);
            if (row.Record && SameValue(shape, now, cell.Bytes)) continue;
            row.After.replace(at, cell.Bytes.size(), cell.Bytes);
        }
        // A refused row keeps whatever cells were written into After but gets no Changes, so the
        // preview shows only its reasons.
        if (!row.Reasons.empty()) {
            row.Status = PlanStatus::Refused;
            return row;
        }
        // For a table row, Changes lists each field whose bytes differ, as export text before and
        // after; for a new row, every field with an empty old value.
        for (std::size_t field = 0; field < file_.FieldCount(); ++field) {
            const DbfField& shape = file_.FieldAt(field);
            const std::string_view after = file_.FieldIn(row.After, field);
            if (row.Record) {
                const std::string_view before = file_.FieldIn(row.Before, field);
                if (before != after)
                    row.Changes.push_back({shape.Name, ExportFieldText(shape, before, codePage_),
                                           ExportFieldText(shape, after, codePage_)});
            } else {
                row.Changes.push_back({shape.Name, {}, ExportFieldText(shape, after, codePage_)});
            }
        }
        row.Status = !row.Record           ? PlanStatus::New
                     : row.Changes.empty() ? PlanStatus::Unchanged
                                           : PlanStatus::Changed;
        // A new code of an EAN's length whose check digit is wrong is most
        // likely mistyped; an in-store code (13 digits from 2) is the shop's.
        const bool inStore = written.size() == 13 && written[0] == '2';
        // Only new rows get the note, and it leaves the row taken.
        if (!row.Record && (written.size() == 8 || written.size() == 13) && !inStore &&
            !IsValidEan(written))
            row.Notes.push_back("the code " + written +
                                " is not an EAN (wrong check digit): its shelf label will have "
                                "no bars");
        return row;
    }

    // Returns the row so that RowOf can return it in one statement. A reason is added even to a
    // row already refused, so a row refused for a cell and for a duplicate shows both.
    PlanRow& Refuse(PlanRow& row, std::string reason) {
        row.Status = PlanStatus::Refused;
        row.Reasons.push_back(std::move(reason));
        return row;
    }

    // A code twice in the file: which row is meant is the file's to say, so
    // neither is taken. Each refusal names a few of the other lines, not all:
    // a file of one code repeated must not cost the square of its length.
    void RefuseDuplicates() {
        // The first row of each code; a code met again collects its rows.
        std::unordered_map<std::string_view, std::size_t> first;
        // Rows refused before they had an After (fields miscounted, code unreadable, too long or
        // ambiguous) are left out; a row with bytes takes part even if refused for a cell, so the
        // other line of its code is still refused. The maps view keys_, which is not changed here.
        // With one code on five lines, the first is refused as in the file again on the next three
        // lines "and 1 more".
        first.reserve(plan_.Rows.size());
        std::unordered_map<std::string_view, std::vector<std::size_t>> again;
        for (std::size_t n = 0; n < plan_.Rows.size(); ++n) {
            const PlanRow& row = plan_.Rows[n];
            if (row.Status == PlanStatus::Refused && !row.Record && row.After.empty()) continue;
            const auto [at, added] = first.emplace(keys_[n], n);
            if (added) continue;
            auto& rows = again[keys_[n]];
            if (rows.empty()) rows.push_back(at->second);
            rows.push_back(n);
        }
        constexpr std::size_t Named = 3;
        for (auto& [key, rows] : again) {
            for (std::size_t n : rows) {
                PlanRow& row = plan_.Rows[n];
                std::string lines;
                std::size_t named = 0;
                for (std::size_t other : rows) {
                    if (other == n) continue;
                    if (named == Named) break;
                    lines += (lines.empty() ? "" : ", ") + std::to_string(plan_.Rows[other].Line);
                    ++named;
                }
                const std::size_t more = rows.size() - 1 - named;
                if (more > 0) lines += " and " + std::to_string(more) + " more";
                Refuse(row, "the code " + row.Code + " is in the file again on line " + lines);
            }
        }
    }

    // The LINK a row sets that needs checking: none for a row with no After, for a blank or
    // all-zero link, or for a table row whose link is the value it already holds.
    std::optional<std::string> LinkOf(const PlanRow& row) const {
        if (row.After.empty()) return std::nullopt;
        const std::string_view link = TrimField(file_.FieldIn(row.After, LinkField));
        if (NoLink(link)) return std::nullopt;
        if (row.Record &&
            SameValue(file_.FieldAt(LinkField), link, file_.Field(*row.Record, LinkField)))
            return std::nullopt;
        return std::string(link);
    }

    // Changes are cleared so that a row refused here shows only its reasons, like rows RowOf
    // refuses.
    void RefuseLink(std::size_t n, std::string reason) {
        Refuse(plan_.Rows[n], std::move(reason));
        plan_.Rows[n].Changes.clear();
    }

    // A LINK must reach a row of the table or a new row of the file that is
    // taken. A row refused leaves the rows linked to it with nothing to
    // reach: they are refused in turn, each once, so that a long chain costs
    // its length and no more.
    void RefuseDanglingLinks() {
        // The new rows of the file by the code "By Code" searches; built only
        // when a row sets a link: most files set none.
        std::optional<std::unordered_map<std::string_view, std::size_t>> fileRows;
        // First pass: a link the table reaches, even ambiguously, is taken; else one whose search
        // form is a new row of the file waits in linkedTo on that row, or is refused now if that
        // row already is. A link ParseSearchCode rejects, or that reaches nothing, is refused.
        // fileRows keeps the first row of each search form and includes rows refused after their
        // code was read.
        std::unordered_map<std::size_t, std::vector<std::size_t>> linkedTo;
        std::vector<std::size_t> refused;
        for (std::size_t n = 0; n < plan_.Rows.size(); ++n) {
            const PlanRow& row = plan_.Rows[n];
            if (row.Status == PlanStatus::Refused) continue;
            const auto link = LinkOf(row);
            if (!link) continue;
            if (!fileRows) {
                fileRows.emplace();
                fileRows->reserve(plan_.Rows.size());
                for (std::size_t other = 0; other < plan_.Rows.size(); ++other)
                    if (keys_[other].starts_with('n'))
                        fileRows->emplace(std::string_view(keys_[other]).substr(1), other);
            }
            const auto code = ParseSearchCode(*link);
            if (code) {
                std::string digits;
                for (char c : *link)
                    if (c >= '0' && c <= '9') digits += c;
                const Found found = FindInTable(digits, *code);
                if (found.Record || !found.Candidates.empty()) continue;
                if (const auto target = fileRows->find(*code); target != fileRows->end()) {
                    const PlanRow& linked = plan_.Rows[target->second];
                    if (linked.Status != PlanStatus::Refused) {
                        linkedTo[target->second].push_back(n);
                        continue;
                    }
                    RefuseLink(n, "LINK " + *link + " is the code of line " +
                                      std::to_string(linked.Line) + ", which is refused");
                    refused.push_back(n);
                    continue;
                }
            }
            RefuseLink(n, "LINK " + *link + " is a code in neither the file nor the table");
            refused.push_back(n);
        }
        // Then each refusal passes on to the rows waiting on it; a row is refused once, so a cycle
        // of links ends. If A links to B and B to nothing, B is refused in the first pass and A
        // either there or here, whichever of the two comes first in the file.
        while (!refused.empty()) {
            const std::size_t target = refused.back();
            refused.pop_back();
            const auto dependents = linkedTo.find(target);
            if (dependents == linkedTo.end()) continue;
            for (std::size_t n : dependents->second) {
                if (plan_.Rows[n].Status == PlanStatus::Refused) continue;
                RefuseLink(n, "LINK " + plan_.Rows[target].Code + " is the code of line " +
                                  std::to_string(plan_.Rows[target].Line) + ", which is refused");
                refused.push_back(n);
            }
        }
    }

    const ArticleTable& table_;
    const DbfFile& file_;
    const CsvDocument& csv_;
    // A reference to the caller's name, which PreviewImport's argument outlives the Preview to
    // keep valid.
    const std::string& fileName_;
    // The table's code page, held here so that reading_ can point at it.
    CodePageText codePage_;
    Reading reading_;
    std::vector<int> columns_; // the table field of each column, or -1
    // The header column matched to the bar-code field; RowOf reads it without checking, and runs
    // only after MatchColumns has made sure it is set.
    std::optional<std::size_t> keyColumn_;
    ChangePlan plan_;
    // Per row of the plan: "r" and the record it changes, or "n" and the
    // code "By Code" searches for a new row; empty for a row refused early.
    std::vector<std::string> keys_;
    // The money columns with decimals, and the first line that has them.
    std::unordered_map<std::size_t, int> decimalMoney_;
    // The table's padded codes by search form, filled by PaddedCodes on first need.
    std::optional<std::unordered_map<std::string, std::vector<uint32_t>>> padded_;
};

} // namespace

// The Preview lives only for this expression, so the references it keeps to the table, the CSV and
// the name are used while the caller still holds them; the table is only read.
std::variant<ChangePlan, FileError> PreviewImport(const ArticleTable& table, const CsvDocument& csv,
                                                  const std::string& fileName,
                                                  const ImportOptions& options) {
    return Preview(table, csv, fileName).Run(options);
}
