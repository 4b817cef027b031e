// Any bytes as a CSV file of articles: the reader either refuses them with
// the file and a line, or gives records within its limits that read back
// the same once written out again; the preview of such a file against a
// small table plans every record, and only rows that fit the table.
//
// Input: one byte picks the limits (small ones reach them sooner), the rest
// is the file.
#include "FuzzSupport.h"

#include "DbfBuilder.h"
#include "articles/ArticleTable.h"
#include "common/CsvText.h"
#include "transfer/CodePageText.h"
#include "transfer/CsvReader.h"
#include "transfer/ImportPreview.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

ArticleTable& Table() {
    static const std::unique_ptr<ArticleTable> table = [] {
        TableShape shape;
        shape.codePage = 0x02; // IBM850
        const std::string path = fuzz::ScratchDir() + "articles.dbf";
        fuzz::WriteFile(path, BuildArticleDbf({{.code = "1001", .name = "MILK", .link = "2002"},
                                               {.code = "2002", .name = "CAF\x90"}},
                                              shape));
        auto opened = ArticleTable::Open(path);
        fuzz::Require(std::holds_alternative<std::unique_ptr<ArticleTable>>(opened),
                      "the sample table opens");
        return std::get<std::unique_ptr<ArticleTable>>(std::move(opened));
    }();
    return *table;
}

void CheckRecords(const CsvDocument& csv, const CsvLimits& limits) {
    fuzz::Require(!csv.Header.empty(), "a header row");
    fuzz::Require(csv.Header.size() <= limits.MostColumns, "the header within the limit");
    int line = csv.HeaderLine;
    for (const CsvRecord& record : csv.Records) {
        fuzz::Require(record.Line > line, "records in the order of their lines");
        fuzz::Require(!record.Fields.empty(), "a record has a field");
        fuzz::Require(record.Fields.size() <= limits.MostColumns, "a record within the limit");
        line = record.Line;
    }
}

// Written out with "," and read again: the same fields (a record of one
// empty field reads as a blank line and is left out).
void CheckRoundTrip(const CsvDocument& csv) {
    // The separator is guessed from the header: one holding ";" could read
    // as ";"-separated once written with ",".
    for (const std::string& name : csv.Header)
        if (name.find(';') != std::string::npos) return;
    // A header of one empty field is written as a blank line.
    if (csv.Header.size() == 1 && csv.Header[0].empty()) return;
    // A mark of its own, so that a header beginning with those bytes keeps them.
    std::string text = "\xEF\xBB\xBF";
    AppendCsvRow(text, csv.Header);
    std::vector<const CsvRecord*> kept;
    for (const CsvRecord& record : csv.Records) {
        // A record of blank fields only (quoted once) reads back as a row of
        // separators: a blank line.
        bool blank = true;
        for (const std::string& field : record.Fields)
            blank = blank && field.find_first_not_of(" \t") == std::string::npos;
        if (blank) continue;
        AppendCsvRow(text, record.Fields);
        kept.push_back(&record);
    }
    CsvLimits roomy;
    roomy.MostLineBytes = SIZE_MAX / 4;
    auto again = ReadCsv(text, "again.csv", roomy);
    if (auto* error = std::get_if<FileError>(&again))
        fuzz::Fail("what was written does not read again: " + error->Describe());
    // A field a spreadsheet would run as a formula was written with an
    // apostrophe in front: taken off, it is the field again.
    const auto restored = [](const std::vector<std::string>& fields) {
        std::vector<std::string> back;
        for (const std::string& field : fields)
            back.push_back(RestoreFormula(field));
        return back;
    };
    const CsvDocument& read = std::get<CsvDocument>(again);
    fuzz::Require(restored(read.Header) == csv.Header, "the header reads back");
    fuzz::Require(read.Records.size() == kept.size(), "every record reads back");
    for (std::size_t n = 0; n < kept.size(); ++n)
        fuzz::Require(restored(read.Records[n].Fields) == kept[n]->Fields, "the fields read back");
}

void CheckCodePage(const CsvDocument& csv) {
    static const CodePageText codePage("IBM850");
    for (const CsvRecord& record : csv.Records)
        for (const std::string& field : record.Fields) {
            if (!IsUtf8(field)) continue;
            const auto bytes = codePage.FromUtf8(field);
            if (bytes) fuzz::Require(codePage.ToUtf8(*bytes) == field, "the code page round trip");
        }
}

void CheckPreview(const CsvDocument& csv) {
    ArticleTable& table = Table();
    auto preview = PreviewImport(table, csv, "in.csv");
    if (auto* error = std::get_if<FileError>(&preview)) {
        fuzz::Require(error->File == "in.csv", "a refusal names the file");
        return;
    }
    const ChangePlan& plan = std::get<ChangePlan>(preview);
    fuzz::Require(plan.Rows.size() == csv.Records.size(), "every record planned");
    const std::size_t length = table.File().Header().RecordLength;
    for (const PlanRow& row : plan.Rows) {
        fuzz::Require((row.Status == PlanStatus::Refused) == !row.Reasons.empty(),
                      "a refusal has reasons, and only a refusal");
        if (row.Status == PlanStatus::New || row.Status == PlanStatus::Changed)
            fuzz::Require(row.After.size() == length && !row.Changes.empty(),
                          "a row taken fits the table");
        if (row.Status == PlanStatus::Unchanged)
            fuzz::Require(row.After == row.Before, "an unchanged row is unchanged");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    CsvLimits limits;
    if (input.Byte() & 1) {
        limits.MostLineBytes = 256;
        limits.MostColumns = 16;
        limits.MostRecords = 64;
    }
    const std::string_view text = input.Rest();
    auto read = ReadCsv(text, "in.csv", limits);
    if (auto* error = std::get_if<FileError>(&read)) {
        fuzz::Require(error->File == "in.csv" && error->Line >= 1, "a refusal names file and line");
        return 0;
    }
    const CsvDocument& csv = std::get<CsvDocument>(read);
    CheckRecords(csv, limits);
    CheckRoundTrip(csv);
    CheckCodePage(csv);
    CheckPreview(csv);
    return 0;
}
