#include "transfer/ImportPreview.h"

#include "articles/ArticleTable.h"
#include "browse/SearchCode.h"
#include "transfer/ArticleCsv.h"
#include "transfer/CodePageText.h"

#include <cctype>
#include <unordered_map>
#include <unordered_set>

namespace {

std::string Upper(std::string_view text) {
    std::string upper;
    for (char c : text)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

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

Cell Refused(std::string why) {
    return {{}, std::move(why)};
}

// A number as a spreadsheet writes it, with the file's decimal mark; exact,
// never through a binary fraction.
Cell NumberCell(const DbfField& field, std::string_view text, char decimalMark) {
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
        if (places.size() > kept && places.find_first_not_of('0', kept) != std::string_view::npos)
            return Refused(field.Name + ": " + std::string(text) +
                           " has more decimals than the field (" + Shape(field) + ") keeps");
    }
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

struct Reading {
    bool Utf8 = true;
    char DecimalMark = '.';
    const CodePageText* CodePage = nullptr;
};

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
    std::string bytes(text);
    if (reading.Utf8) {
        auto converted = reading.CodePage->FromUtf8(text);
        if (!converted)
            return Refused(field.Name + ": " + Quoted(text) +
                           " holds a character the table's code page (" +
                           reading.CodePage->CodePage() + ") cannot hold");
        bytes = std::move(*converted);
    }
    if (field.Type == 'D' &&
        (bytes.size() != 8 || bytes.find_first_not_of("0123456789") != std::string::npos))
        return Refused(field.Name + ": " + Quoted(text) + " is not a date as YYYYMMDD");
    if (bytes.size() > width)
        return Refused(field.Name + ": " + Quoted(text) + " is longer than the field's " +
                       std::to_string(width) + " characters");
    return {bytes + std::string(width - bytes.size(), ' '), {}};
}

// Whether two field texts hold the same value, whatever their padding.
bool SameValue(const DbfField& field, std::string_view a, std::string_view b) {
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

bool NoLink(std::string_view link) {
    return link.find_first_not_of('0') == std::string_view::npos;
}

class Preview {
  public:
    Preview(const ArticleTable& table, const CsvDocument& csv, const std::string& fileName)
        : table_(table), file_(table.File()), csv_(csv), fileName_(fileName),
          codePage_(table.CodePage()) {}

    std::variant<ChangePlan, FileError> Run(const ImportOptions& options) {
        if (auto error = MatchColumns(options)) return *error;
        plan_.What = "import";
        plan_.Source = fileName_;
        plan_.Encoding = csv_.Utf8 ? "UTF-8" : std::string(table_.CodePage());
        plan_.Separator = csv_.Separator;
        std::vector<std::size_t> numeric;
        for (std::size_t column = 0; column < columns_.size(); ++column)
            if (columns_[column] >= 0) {
                const char type = file_.FieldAt(static_cast<std::size_t>(columns_[column])).Type;
                if (type == 'N' || type == 'F') numeric.push_back(column);
            }
        reading_ = {csv_.Utf8, DetectDecimalMark(csv_, numeric), &codePage_};
        plan_.DecimalMark = reading_.DecimalMark;
        plan_.Rows.reserve(csv_.Records.size());
        for (const CsvRecord& record : csv_.Records)
            plan_.Rows.push_back(RowOf(record));
        RefuseDuplicates();
        RefuseDanglingLinks();
        std::size_t added = plan_.Count(PlanStatus::New);
        if (std::string why = table_.RoomFor(added); !why.empty())
            return FileError{fileName_, 0, "nothing can be imported: " + why};
        return std::move(plan_);
    }

  private:
    std::optional<FileError> MatchColumns(const ImportOptions& options) {
        const std::string barCodeName = Upper(file_.FieldAt(BarCodeField).Name);
        if (!options.Key.empty() && Upper(options.Key) != barCodeName &&
            Upper(options.Key) != "BAR_CODE")
            return FileError{fileName_, 0,
                             "an import is keyed by " + file_.FieldAt(BarCodeField).Name +
                                 " only, not by " + options.Key};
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
            columns_.push_back(field);
            if (field < 0) plan_.IgnoredColumns.push_back(raw.empty() ? "(no name)" : raw);
            if (field == BarCodeField) keyColumn_ = column;
        }
        if (!keyColumn_)
            return FileError{fileName_, csv_.HeaderLine,
                             "no " + file_.FieldAt(BarCodeField).Name +
                                 " column: not a file of articles"};
        return std::nullopt;
    }

    PlanRow RowOf(const CsvRecord& record) {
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
        row.Code = *code;
        const DbfField& codeField = file_.FieldAt(BarCodeField);
        if (code->size() > static_cast<std::size_t>(codeField.Width))
            return Refuse(row, "the code " + *code + " is longer than the field's " +
                                   std::to_string(codeField.Width) + " characters");
        row.Record = table_.FindCode(*code);
        row.Before = row.Record ? std::string(file_.Record(*row.Record)) : std::string();
        row.After = row.Record ? row.Before : EmptyArticle(file_);
        // A new row takes the code as "By Code" searches it.
        if (!row.Record)
            row.After.replace(
                static_cast<std::size_t>(codeField.Offset),
                static_cast<std::size_t>(codeField.Width),
                *code + std::string(static_cast<std::size_t>(codeField.Width) - code->size(), ' '));
        for (std::size_t column = 0; column < columns_.size(); ++column) {
            if (columns_[column] < 0 || column == *keyColumn_) continue;
            const auto field = static_cast<std::size_t>(columns_[column]);
            const DbfField& shape = file_.FieldAt(field);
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
        if (!row.Reasons.empty()) {
            row.Status = PlanStatus::Refused;
            return row;
        }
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
        return row;
    }

    PlanRow& Refuse(PlanRow& row, std::string reason) {
        row.Status = PlanStatus::Refused;
        row.Reasons.push_back(std::move(reason));
        return row;
    }

    // A code twice in the file: which row is meant is the file's to say, so
    // neither is taken.
    void RefuseDuplicates() {
        // The first row of each code; a code met again collects its rows.
        std::unordered_map<std::string_view, std::size_t> first;
        first.reserve(plan_.Rows.size());
        std::unordered_map<std::string_view, std::vector<std::size_t>> again;
        for (std::size_t n = 0; n < plan_.Rows.size(); ++n) {
            const PlanRow& row = plan_.Rows[n];
            if (row.Status == PlanStatus::Refused && !row.Record && row.After.empty()) continue;
            const auto [at, added] = first.emplace(row.Code, n);
            if (added) continue;
            auto& rows = again[row.Code];
            if (rows.empty()) rows.push_back(at->second);
            rows.push_back(n);
        }
        for (auto& [code, rows] : again) {
            for (std::size_t n : rows) {
                PlanRow& row = plan_.Rows[n];
                std::string lines;
                for (std::size_t other : rows)
                    if (other != n)
                        lines +=
                            (lines.empty() ? "" : ", ") + std::to_string(plan_.Rows[other].Line);
                Refuse(row,
                       "the code " + std::string(code) + " is in the file again on line " + lines);
            }
        }
    }

    std::optional<std::string> LinkOf(const PlanRow& row) const {
        if (row.After.empty()) return std::nullopt;
        const std::string_view link = TrimField(file_.FieldIn(row.After, LinkField));
        if (NoLink(link)) return std::nullopt;
        if (row.Record &&
            SameValue(file_.FieldAt(LinkField), link, file_.Field(*row.Record, LinkField)))
            return std::nullopt;
        return std::string(link);
    }

    // A row refused can leave another's LINK with nothing to reach: until
    // nothing more is refused.
    void RefuseDanglingLinks() {
        bool again = true;
        while (again) {
            again = false;
            // Built only when a row sets a link: most files set none.
            std::optional<std::unordered_set<std::string_view>> taken;
            for (PlanRow& row : plan_.Rows) {
                if (row.Status == PlanStatus::Refused) continue;
                const auto link = LinkOf(row);
                if (!link) continue;
                if (!taken) {
                    taken.emplace();
                    taken->reserve(plan_.Rows.size());
                    for (const PlanRow& other : plan_.Rows)
                        if (other.Status != PlanStatus::Refused) taken->insert(other.Code);
                }
                const auto code = ParseSearchCode(*link);
                if (code && (taken->contains(*code) || table_.FindCode(*code))) continue;
                Refuse(row, "LINK " + *link + " is a code in neither the file nor the table");
                row.Changes.clear();
                again = true;
            }
        }
    }

    const ArticleTable& table_;
    const DbfFile& file_;
    const CsvDocument& csv_;
    const std::string& fileName_;
    CodePageText codePage_;
    Reading reading_;
    std::vector<int> columns_; // the table field of each column, or -1
    std::optional<std::size_t> keyColumn_;
    ChangePlan plan_;
};

} // namespace

std::variant<ChangePlan, FileError> PreviewImport(const ArticleTable& table, const CsvDocument& csv,
                                                  const std::string& fileName,
                                                  const ImportOptions& options) {
    return Preview(table, csv, fileName).Run(options);
}
