/*
 * Reads uploaded CSV text into a header row and data records, each record with its starting line
 * number, and guesses the file's conventions. ReadCsv refuses UTF-16, then strips a UTF-8 byte
 * order mark or judges the encoding by content. It refuses UTF-8 that holds stray bytes and picks
 * ',' or ';' from the header line. It then hands the text to Reader, which scans it once, keeping
 * one cursor and one line counter across records. Each limit in CsvLimits is enforced during the
 * scan and reported as a FileError with a line. DetectDecimalMark works afterwards on the parsed
 * records.
 */
#include "transfer/CsvReader.h"

#include "transfer/CodePageText.h"

#include <optional>

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// The separator the header row uses more, outside quotes.
char SeparatorOf(std::string_view text) {
    std::size_t commas = 0, semicolons = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == '\n' || c == '\r')) break;
        if (!quoted && c == ',') ++commas;
        if (!quoted && c == ';') ++semicolons;
    }
    return semicolons > commas ? ';' : ',';
}

// at_ and line_ carry over from record to record, so each record's Line is where it began, even
// after quoted fields that span lines.
class Reader {
  public:
    Reader(std::string_view text, const std::string& fileName, const CsvLimits& limits,
           char separator)
        : text_(text), file_(fileName), limits_(limits), separator_(separator) {}

    std::variant<CsvDocument, FileError> Run(CsvDocument document) {
        bool header = true;
        while (at_ < text_.size()) {
            CsvRecord record;
            record.Line = line_;
            const std::size_t start = at_;
            // start is the record's first byte, so the length limit covers the whole record,
            // newlines inside quotes included.
            if (auto error = ReadRecord(record.Fields, start)) return *error;
            // A line with nothing on it, before or after the header; lastQuoted_ keeps a row
            // holding only "" as a real row.
            if (record.Fields.size() == 1 && record.Fields[0].empty() && !lastQuoted_)
                continue; // a blank line
            // A spreadsheet ends its export with rows of separators only
            // (";;;") where cells were once touched: blank lines too.
            if (!header && !lastQuoted_ && Blank(record.Fields)) continue;
            // The first record that is not blank becomes the header and does not count against
            // MostRecords.
            if (header) {
                document.Header = std::move(record.Fields);
                document.HeaderLine = record.Line;
                header = false;
                continue;
            }
            if (document.Records.size() >= limits_.MostRecords)
                return Error(record.Line,
                             "more than " + std::to_string(limits_.MostRecords) + " rows");
            document.Records.push_back(std::move(record));
        }
        // A text of blank lines only also ends here, with the header still pending.
        if (header) return Error(1, "the file is empty");
        return document;
    }

  private:
    static bool Blank(const std::vector<std::string>& fields) {
        for (const std::string& field : fields)
            if (field.find_first_not_of(" \t") != std::string::npos) return false;
        return true;
    }

    FileError Error(int line, std::string message) const {
        return FileError{file_, line, std::move(message)};
    }

    // A field opens a quote only when '"' comes before any text except spaces and tabs, which are
    // dropped. Inside quotes "" stands for one quote, and after the closing quote only spaces and
    // tabs may come before the separator or line end. Example:  "a""b" ,x gives the fields a"b and
    // x.
    std::optional<FileError> ReadRecord(std::vector<std::string>& fields, std::size_t start) {
        const int firstLine = line_;
        std::string field;
        bool quoted = false;     // inside quotes
        bool wasQuoted = false;  // this field began with a quote
        bool afterQuote = false; // its closing quote was read
        lastQuoted_ = false;
        while (true) {
            if (at_ - start > limits_.MostLineBytes)
                return Error(firstLine, "a line longer than " +
                                            std::to_string(limits_.MostLineBytes / 1024) +
                                            " kB: not a CSV file of articles");
            // Running out of text inside a quote is an error; otherwise the end of the text ends
            // the last record.
            if (at_ >= text_.size()) {
                if (quoted) return Error(firstLine, "a quoted field is not closed");
                break;
            }
            const char c = text_[at_++];
            if (c == '\0') return Error(line_, "a NUL byte: not a CSV text file");
            if (quoted) {
                if (c == '"') {
                    if (at_ < text_.size() && text_[at_] == '"') {
                        field += '"';
                        ++at_;
                    } else {
                        quoted = false;
                        afterQuote = true;
                    }
                } else {
                    // A newline inside quotes stays in the field but still advances the line count
                    // for later messages.
                    if (c == '\n') ++line_;
                    field += c;
                }
                continue;
            }
            if (c == separator_) {
                // fields.size()+1 counts the field being closed, and the field after the last
                // separator is pushed without a check. With MostColumns 3, two separators pass and
                // a third fails, so a row holds at most 3 fields.
                if (fields.size() + 1 >= limits_.MostColumns)
                    return Error(firstLine, "more than " + std::to_string(limits_.MostColumns) +
                                                " fields in a row");
                fields.push_back(std::move(field));
                field.clear();
                // lastQuoted_ ends up true when any field of the record was quoted.
                lastQuoted_ = lastQuoted_ || wasQuoted;
                wasQuoted = afterQuote = false;
                continue;
            }
            if (c == '\n' || c == '\r') {
                // CRLF counts as one line end, and a lone CR also ends a line.
                if (c == '\r' && at_ < text_.size() && text_[at_] == '\n') ++at_;
                ++line_;
                break;
            }
            if (afterQuote) {
                if (c == ' ' || c == '\t') continue;
                return Error(line_, "text after the closing quote of a field");
            }
            // A quote later in a field's text is kept as an ordinary character.
            if (c == '"' && field.find_first_not_of(" \t") == std::string::npos) {
                field.clear();
                quoted = wasQuoted = true;
                continue;
            }
            field += c;
        }
        // The last field is always pushed, so an empty line gives a single empty field.
        fields.push_back(std::move(field));
        lastQuoted_ = lastQuoted_ || wasQuoted;
        return std::nullopt;
    }

    std::string_view text_;
    const std::string& file_;
    const CsvLimits& limits_;
    char separator_;
    std::size_t at_ = 0;
    int line_ = 1;
    bool lastQuoted_ = false;
};

// "-12,5" / "12.5": the mark between the digits, or 0.
char MarkOf(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    std::size_t digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at, ++digits;
    if (digits == 0 || at >= text.size() || (text[at] != ',' && text[at] != '.')) return 0;
    const char mark = text[at++];
    std::size_t after = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at, ++after;
    while (at < text.size() && text[at] == ' ')
        ++at;
    return after > 0 && at == text.size() ? mark : 0;
}

// The line of the first byte that is not UTF-8, in a text that also holds
// well-formed UTF-8 sequences of two bytes or more; none otherwise (an 8-bit
// text in a code page rarely forms one by chance).
std::optional<int> StrayByteInUtf8(std::string_view bytes) {
    std::size_t sequences = 0;
    std::optional<int> stray;
    int line = 1;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == '\n') ++line;
        if (byte < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = byte >= 0xF0 && byte <= 0xF4   ? 4
                                   : byte >= 0xE0 && byte <= 0xEF ? 3
                                   : byte >= 0xC2 && byte <= 0xDF ? 2
                                                                  : 0;
        bool good = length > 0 && at + length <= bytes.size();
        for (std::size_t next = 1; good && next < length; ++next)
            good = (static_cast<unsigned char>(bytes[at + next]) & 0xC0) == 0x80;
        if (good) {
            ++sequences;
            at += length;
        } else {
            if (!stray) stray = line;
            ++at;
        }
    }
    // Stray bytes with no well-formed sequence beside them point to a code page text, which is no
    // error here.
    if (sequences == 0) return std::nullopt;
    return stray;
}

} // namespace

std::variant<CsvDocument, FileError> ReadCsv(std::string_view bytes, const std::string& fileName,
                                             const CsvLimits& limits) {
    CsvDocument document;
    // Text beginning with either UTF-16 byte order mark is refused with advice, since the reader
    // scans single bytes.
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return FileError{fileName, 1,
                         "UTF-16 text (a spreadsheet's \"Unicode text\"), not a CSV file: save "
                         "it as \"CSV UTF-8\" (or CSV) and import that"};
    // With the byte order mark the text is taken as UTF-8 outright, and the stray-byte check is
    // skipped.
    if (bytes.starts_with(ByteOrderMark)) {
        bytes.remove_prefix(ByteOrderMark.size());
        document.Utf8 = true;
    } else {
        document.Utf8 = IsUtf8(bytes);
        // UTF-8 text with a stray byte or two: read as the table's code page
        // every accent of it would come out wrong, and silently.
        if (!document.Utf8)
            if (const auto line = StrayByteInUtf8(bytes))
                return FileError{fileName, *line,
                                 "the file is UTF-8 but for a byte on this line that is not: "
                                 "correct it (or save the file again as CSV UTF-8)"};
    }
    // Only the first MostLineBytes bytes are searched for the separator, the same bound the reader
    // puts on a record.
    document.Separator = SeparatorOf(bytes.substr(0, limits.MostLineBytes));
    return Reader(bytes, fileName, limits, document.Separator).Run(std::move(document));
}

// Each cell of the given columns casts one vote through MarkOf, and cells past a short row's end
// are skipped. A tie, or no votes at all, gives '.'. Example: "1,5", "2,25" and "3.0" give two
// commas to one point, so ','.
char DetectDecimalMark(const CsvDocument& document, const std::vector<std::size_t>& columns) {
    std::size_t commas = 0, points = 0;
    for (const CsvRecord& record : document.Records)
        for (std::size_t column : columns) {
            if (column >= record.Fields.size()) continue;
            const char mark = MarkOf(record.Fields[column]);
            commas += mark == ',';
            points += mark == '.';
        }
    return commas > points ? ',' : '.';
}
