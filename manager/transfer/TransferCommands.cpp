#include "transfer/TransferCommands.h"

#include "articles/ArticleTable.h"
#include "articles/BatchFile.h"
#include "browse/ArticleQuery.h"
#include "common/WholeFile.h"
#include "transfer/ArticleCsv.h"

#include <algorithm>
#include <filesystem>

namespace {

// The largest CSV file read: far beyond any shop's article list.
constexpr std::uintmax_t MostCsvBytes = 1ULL << 30;

} // namespace

std::variant<ChangePlan, FileError> PreviewImportFile(const ArticleTable& table,
                                                      const std::string& path,
                                                      const ImportOptions& options) {
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(path, failed);
    if (!failed && size > MostCsvBytes)
        return FileError{path, 0, "larger than 1 GB: not a CSV file of articles"};
    auto bytes = ReadWholeFile(path);
    if (auto* error = std::get_if<FileError>(&bytes)) return *error;
    auto csv = ReadCsv(std::get<std::string>(bytes), path);
    if (auto* error = std::get_if<FileError>(&csv)) return *error;
    return PreviewImport(table, std::get<CsvDocument>(csv), path, options);
}

std::variant<std::vector<uint32_t>, std::string> SelectRecords(const ArticleTable& table,
                                                               const std::string& condition) {
    if (condition.empty()) return VisibleRecords(table);
    auto query = ArticleQuery::Open(table, std::filesystem::path(table.Path()).filename().string());
    if (auto* error = std::get_if<std::string>(&query)) return *error;
    auto rows = std::get<std::unique_ptr<ArticleQuery>>(query)->Select(
        condition, table.File().FieldAt(BarCodeField).Name);
    if (auto* error = std::get_if<std::string>(&rows)) return *error;
    std::vector<uint32_t> records = std::get<std::vector<uint32_t>>(std::move(rows));
    std::sort(records.begin(), records.end());
    return records;
}

std::variant<std::vector<uint32_t>, std::string> LastBatchRecords(const ArticleTable& table) {
    if (!FileExists(table.BatchPath()))
        return std::string("there is no import or price change yet");
    auto read = ReadBatchRecord(table.BatchPath());
    if (auto* error = std::get_if<FileError>(&read)) return error->Describe();
    const BatchRecord& batch = std::get<BatchRecord>(read);
    if (batch.What == "undo") return std::string("the last import or price change was undone");
    std::vector<uint32_t> records;
    for (const BatchRow& row : batch.Rows)
        if (table.IsVisible(row.Record)) records.push_back(row.Record);
    std::sort(records.begin(), records.end());
    return records;
}
