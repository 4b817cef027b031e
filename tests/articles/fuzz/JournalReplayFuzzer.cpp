// Arbitrary bytes as the sales journal beside a sound article table and,
// after a "--pending--" mark, as the file of the sales a full disk kept at
// the last close: what an opening replays (rows put right from the journal's
// figures, a batch completed, the kept sales booked). Nothing may crash; the
// table keeps its rows and its bar-code key; what the opening put right is
// on disk, so that the next opening finds the same figures.
#include "articles/ArticleFields.h"
#include "articles/ArticleTable.h"

#include "DbfBuilder.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string& SoundTable() {
    static const std::string bytes = BuildArticleDbf({
        {.code = "12345",
         .name = "MILK",
         .price = "150",
         .soldQty = "2.000",
         .stockQty = "8.000",
         .soldAmt = "300"},
        {.code = "80000", .name = "BOTTLE", .price = "100", .link = "80001"},
        {.code = "80001", .name = "DEPOSIT", .price = "25"},
        {.code = "4001", .name = "GONE", .deleted = true},
    });
    return bytes;
}

ArticleTableOptions Options() {
    ArticleTableOptions options;
    options.Now = [] { return std::time_t(1780000000); };
    options.PendingFallbackDir = fuzz::ScratchDir() + "fallback";
    return options;
}

std::vector<RowFigures> FiguresOf(const ArticleTable& table) {
    std::vector<RowFigures> figures;
    for (uint32_t record = 0; record < table.RecordCount(); ++record)
        figures.push_back(table.Figures(record));
    return figures;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::TwoFiles files = fuzz::SplitFiles(
        std::string_view(reinterpret_cast<const char*>(data), size), "--pending--");
    const std::string path = fuzz::ScratchDir() + "articles.dbf";
    fuzz::WriteFile(path, SoundTable());
    fuzz::WriteFile(path + ".journal", files.first);
    fuzz::RemoveFile(path + ".pending");
    if (files.hasSecond) fuzz::WriteFile(path + ".pending", files.second);
    fuzz::RemoveFile(path + ".batch");

    std::vector<RowFigures> first;
    uint32_t count = 0;
    {
        auto opened = ArticleTable::Open(path, Options());
        auto* table = std::get_if<std::unique_ptr<ArticleTable>>(&opened);
        if (!table) return 0;
        ArticleTable& t = **table;
        (void)t.TakeNotices();
        // Without a batch record beside it, no row is added or taken away.
        fuzz::Require(t.RecordCount() == 4, "the journal adds no row");
        for (uint32_t record = 0; record < t.RecordCount(); ++record) {
            const std::string code(t.Text(record, BarCodeField));
            const auto found = t.FindCode(code);
            fuzz::Require(!t.IsVisible(record) || (found && t.Text(*found, BarCodeField) == code),
                          "every row is found by its code");
        }
        t.BookPendingSales();
        if (!t.PendingSales().empty()) return 0;
        (void)t.TakeLateBookings();
        first = FiguresOf(t);
        count = t.RecordCount();
    }
    auto again = ArticleTable::Open(path, Options());
    auto* table = std::get_if<std::unique_ptr<ArticleTable>>(&again);
    fuzz::Require(table != nullptr, "a table closed opens again");
    fuzz::Require((*table)->RecordCount() == count, "the rows stay");
    fuzz::Require(FiguresOf(**table) == first, "what an opening put right is kept");
    return 0;
}
