#include "transfer/TransferCommands.h"

#include "articles/ArticleTable.h"
#include "articles/BatchFile.h"
#include "browse/ArticleQuery.h"
#include "common/WholeFile.h"
#include "transfer/ArticleCsv.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The largest CSV file read: far beyond any shop's article list.
constexpr std::uintmax_t MostCsvBytes = 1ULL << 30;

// The same file, by name once links are followed or by identity when both
// exist (a hard link, another spelling of the folder).
bool SameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    if (b.empty()) return false;
    std::error_code failed;
    if (fs::equivalent(a, b, failed)) return true;
    const fs::path left = fs::weakly_canonical(FollowLinks(a), failed);
    if (failed) return false;
    const fs::path right = fs::weakly_canonical(FollowLinks(b), failed);
    return !failed && left == right;
}

// Whether a station (or any program taking the same lock) has the file open
// as its table: the station holds an exclusive lock on it.
bool HeldByAnother(const std::string& path) {
    std::error_code failed;
    if (!std::filesystem::is_regular_file(path, failed)) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool EndsWithNoCase(const std::string& text, std::string_view end) {
    if (text.size() < end.size()) return false;
    return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

// The bytes of a CSV file, read while the table is held: only a regular file
// (links followed), and no more of it than the limit. A FIFO would keep the
// table waiting for a writer that may never come, and a device such as
// /dev/zero never ends. The descriptor is checked, not the name, so that
// nothing can be put in the file's place between the look and the read.
std::variant<std::string, FileError> ReadCsvFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        // A FIFO without a writer cannot even be opened without waiting.
        if (error == ENXIO)
            return FileError{path, 0, "not a regular file (a pipe): save the CSV file first"};
        return FileError{path, 0, SystemErrorText(error), true};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return FileError{path, 0,
                         S_ISDIR(info.st_mode) ? "a folder, not a CSV file"
                                               : "not a regular file (a pipe or a device): save "
                                                 "the CSV file first"};
    }
    if (static_cast<std::uintmax_t>(info.st_size) > MostCsvBytes) {
        ::close(fd);
        return FileError{path, 0, "larger than 1 GB: not a CSV file of articles"};
    }
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    // A file that grows while it is read is read as far as it was.
    while (got < bytes.size()) {
        const ssize_t read = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) {
            FileError error{path, 0, SystemErrorText(errno)};
            ::close(fd);
            return error;
        }
        if (read == 0) break;
        got += static_cast<std::size_t>(read);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

} // namespace

std::string RefuseOutputPath(const ArticleTable& table, const std::string& path) {
    const std::array<std::string, 4> own = {table.Path(), table.Journal().Path(), table.BatchPath(),
                                            table.MdxPath()};
    for (const std::string& file : own)
        if (SameFile(path, file))
            return path + " is the article table or its journal, batch record or index: "
                          "choose another file";
    // The table a companion file goes with, and the file itself.
    const std::string target = FollowLinks(path);
    std::vector<std::string> tables = {target};
    for (const std::string_view end : {".journal", ".batch"})
        if (EndsWithNoCase(target, end))
            tables.push_back(target.substr(0, target.size() - end.size()));
    if (EndsWithNoCase(target, ".mdx")) {
        const std::string stem = target.substr(0, target.size() - 4);
        tables.push_back(stem + ".dbf");
        tables.push_back(stem + ".DBF");
    }
    for (const std::string& held : tables)
        if (HeldByAnother(held))
            return path + " belongs to an article table another station or program has open: "
                          "choose another file";
    return {};
}

std::variant<ChangePlan, FileError> PreviewImportFile(const ArticleTable& table,
                                                      const std::string& path,
                                                      const ImportOptions& options) {
    auto bytes = ReadCsvFile(path);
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
    if (!table.BatchBegan(batch.Id))
        return std::string("the last import or price change was stopped before it began and "
                           "changed nothing: there are no labels for it");
    if (batch.What == "undo") return std::string("the last import or price change was undone");
    std::vector<uint32_t> records;
    for (const BatchRow& row : batch.Rows)
        if (table.IsVisible(row.Record)) records.push_back(row.Record);
    std::sort(records.begin(), records.end());
    return records;
}
