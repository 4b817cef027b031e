// Arbitrary bytes as the record of the last batch of changes (an import, a
// price change), beside a sound article table whose journal names it: the
// opening completes a batch the journal says began and did not end, and
// "undo" takes back one that ended. The first input byte steers: bit 0 gives
// the record its checksum (so that the rest of the reader is reached), bit 1
// leaves the batch unfinished in the journal. Nothing may crash, the table
// grows by no more rows than the record holds, and what is read writes back
// as itself.
#include "articles/ArticleTable.h"
#include "articles/BatchFile.h"

#include "DbfBuilder.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace {

const std::string& SoundTable() {
    static const std::string bytes = BuildArticleDbf({
        {.code = "12345", .name = "MILK", .price = "150"},
        {.code = "80000", .name = "BOTTLE", .price = "100"},
        {.code = "80001", .name = "DEPOSIT", .price = "25"},
    });
    return bytes;
}

// The batch file's own checksum (FNV-1a, 64 bits) and its closing line.
std::string Sealed(std::string_view body) {
    uint64_t hash = 1469598103934665603ULL;
    for (char c : body) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 1099511628211ULL;
    }
    char end[32];
    std::snprintf(end, sizeof end, "end %016llx\n", static_cast<unsigned long long>(hash));
    return std::string(body) + end;
}

uint64_t SizeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const uint8_t steer = input.Byte();
    const std::string_view body = input.Rest();
    const std::string path = fuzz::ScratchDir() + "articles.dbf";
    const std::string record = steer & 1 ? Sealed(body) : std::string(body);
    fuzz::WriteFile(path, SoundTable());
    fuzz::WriteFile(path + ".batch", record);
    fuzz::RemoveFile(path + ".pending");
    std::string journal = "2026-05-03T10:15:02+02:00 checkpoint\n"
                          "2026-05-03T10:15:03+02:00 batch id=fuzz what=import rows=2\n";
    if (!(steer & 2)) journal += "2026-05-03T10:15:04+02:00 batch-done id=fuzz\n";
    fuzz::WriteFile(path + ".journal", journal);

    const auto read = ReadBatchRecord(path + ".batch");
    const auto* batch = std::get_if<BatchRecord>(&read);
    if (batch) {
        fuzz::WriteFile(path + ".again", "");
        fuzz::Require(!WriteBatchRecord(path + ".again", *batch), "a batch record writes");
        const auto back = ReadBatchRecord(path + ".again");
        const auto* again = std::get_if<BatchRecord>(&back);
        fuzz::Require(again && again->Id == batch->Id && again->What == batch->What &&
                          again->CountBefore == batch->CountBefore &&
                          again->CountAfter == batch->CountAfter &&
                          again->Rows.size() == batch->Rows.size(),
                      "a batch record reads back as written");
        for (std::size_t at = 0; again && at < again->Rows.size(); ++at)
            fuzz::Require(again->Rows[at].Record == batch->Rows[at].Record &&
                              again->Rows[at].Added == batch->Rows[at].Added &&
                              again->Rows[at].After == batch->Rows[at].After,
                          "a batch row reads back as written");
    }

    ArticleTableOptions options;
    options.Now = [] { return std::time_t(1780000000); };
    options.PendingFallbackDir = fuzz::ScratchDir() + "fallback";
    const uint64_t sizeBefore = SizeOf(path);
    auto opened = ArticleTable::Open(path, options);
    auto* table = std::get_if<std::unique_ptr<ArticleTable>>(&opened);
    if (!table) return 0;
    ArticleTable& t = **table;
    const std::size_t rows = batch ? batch->Rows.size() : 0;
    fuzz::Require(t.RecordCount() <= 3 + rows, "a batch adds no more rows than it holds");
    fuzz::Require(SizeOf(path) <= sizeBefore + (rows + 1) * t.File().Header().RecordLength,
                  "the file grows by the rows added alone");
    (void)t.UndoLastBatch();
    fuzz::Require(t.RecordCount() <= 3 + rows, "an undo adds no row");
    (void)t.TakeNotices();
    return 0;
}
