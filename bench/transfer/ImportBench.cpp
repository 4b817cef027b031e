// An import at a large shop's scale: a CSV of 100,000 rows (50,000 with a
// new price, 40,000 unchanged, 10,000 new articles) against a table of
// 100,000 rows. Prints the time of reading and previewing it, of applying it
// (and how often the disk was waited for), of undoing it, and of exporting
// the table. Targets: preview under 1 s, apply under 5 s with one wait for
// the table's rows. First two hostile files, each to be previewed within
// 1 s and 100 MB: 10,000 rows of one repeated code, and a chain of 10,000
// LINKs ending in a code that is nowhere.
#include "articles/ArticleTable.h"
#include "browse/ArticleBrowser.h"
#include "common/CaptionTable.h"
#include "common/OperatorInterface.h"
#include "transfer/ArticleCsv.h"
#include "transfer/CsvReader.h"
#include "transfer/ImportPreview.h"

#include "../support/BenchClock.h"
#include "../support/ShopTable.h"

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

int syncs = 0;

// The article tab's browser open over the table, as in the window; it
// answers no question.
class Silent : public OperatorInterface {
  public:
    bool AskYesNo(const std::string&) override { return false; }
    void ShowInfo(const std::string&) override {}
    FileDialogAnswer ChooseFile(const FileDialogRequest&) override { return {}; }
};

using bench::Clock;
using bench::Seconds;

std::string MakeImport(const ArticleTable& table) {
    // The export of the table, every other row's price raised, the last
    // tenth replaced by new codes.
    const std::string exported = ArticlesCsv(table, VisibleRecords(table));
    std::string csv;
    csv.reserve(exported.size() + 1024);
    std::size_t at = 0;
    uint32_t row = 0;
    while (at < exported.size()) {
        const std::size_t end = exported.find('\n', at);
        std::string line = exported.substr(at, end - at + 1);
        at = end + 1;
        if (row > 0 && row % 2 == 0) {
            // BAR_CODE,NAME,PRICE,...: PRICE + 1
            const std::size_t first = line.find(','), second = line.find(',', first + 1);
            const std::size_t third = line.find(',', second + 1);
            const long price = std::stol(line.substr(second + 1, third - second - 1));
            line.replace(second + 1, third - second - 1, std::to_string(price + 1));
        }
        if (row > 90000) line.replace(0, 2, "77");
        csv += line;
        ++row;
    }
    return csv;
}

long PeakKilobytes() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A hostile file previewed, before anything larger ran: the peak of the
// process's memory grows by what the preview took.
void PreviewHostile(const ArticleTable& table, const char* what, const std::string& csv) {
    const long before = PeakKilobytes();
    const auto start = Clock::now();
    auto read = ReadCsv(csv, "hostile.csv");
    auto previewed = PreviewImport(table, std::get<CsvDocument>(read), "hostile.csv");
    const double seconds = Seconds(Clock::now() - start);
    const long grown = PeakKilobytes() - before;
    std::size_t refused = 0, reasonBytes = 0;
    if (const auto* plan = std::get_if<ChangePlan>(&previewed)) {
        refused = plan->Count(PlanStatus::Refused);
        for (const PlanRow& row : plan->Rows)
            for (const std::string& reason : row.Reasons)
                reasonBytes += reason.size();
    }
    std::printf("%-38s%8.3f s   +%ld kB peak, %zu refused, %zu bytes of reasons "
                "(target < 1 s, < 100 MB)\n",
                what, seconds, grown, refused, reasonBytes);
}

void HostileFiles(const std::string& dir) {
    const std::string path = dir + "hostile.dbf";
    bench::WriteShopTable(path, 1000);
    auto table = std::get<std::unique_ptr<ArticleTable>>(ArticleTable::Open(path));
    std::string repeated = "BAR_CODE,NAME\n";
    for (int row = 0; row < 10000; ++row)
        repeated += "4006381333931,SAME CODE\n";
    PreviewHostile(*table, "10,000 rows of one code", repeated);
    std::string chain = "BAR_CODE,LINK\n";
    for (int row = 0; row < 10000; ++row)
        chain += std::to_string(880000000 + row) + "," + std::to_string(880000000 + row + 1) + "\n";
    PreviewHostile(*table, "a chain of 10,000 LINKs to nowhere", chain);
}

} // namespace

// Every wait for the disk the import makes, counted on its way to the C library.
extern "C" int fdatasync(int fd) {
    ++syncs;
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    return real(fd);
}
extern "C" int fsync(int fd) {
    ++syncs;
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

int main() {
    const std::string dir = std::filesystem::temp_directory_path() / "vemo-import-bench/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    HostileFiles(dir);
    const std::string original = dir + "original.dbf", path = dir + "shop.dbf";
    bench::WriteShopTable(original, 100000);
    std::string csv;
    {
        std::filesystem::copy_file(original, path);
        auto table = std::get<std::unique_ptr<ArticleTable>>(ArticleTable::Open(path));
        const auto start = Clock::now();
        const std::string exported = ArticlesCsv(*table, VisibleRecords(*table));
        std::printf("export of 100,000 rows                %8.3f s   (%zu bytes)\n",
                    Seconds(Clock::now() - start), exported.size());
        csv = MakeImport(*table);
    }
    std::vector<double> previews;
    ChangePlan plan;
    for (int run = 0; run < 3; ++run) {
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".journal");
        std::filesystem::remove(path + ".batch");
        std::filesystem::copy_file(original, path);
        auto table = std::get<std::unique_ptr<ArticleTable>>(ArticleTable::Open(path));
        const auto start = Clock::now();
        auto read = ReadCsv(csv, "import.csv");
        auto previewed = PreviewImport(*table, std::get<CsvDocument>(read), "import.csv");
        previews.push_back(Seconds(Clock::now() - start));
        plan = std::get<ChangePlan>(std::move(previewed));
        const ArticleBatch batch = plan.Batch();
        syncs = 0;
        const auto applyStart = Clock::now();
        auto applied = table->ApplyBatch(batch);
        const double applySeconds = Seconds(Clock::now() - applyStart);
        const int applySyncs = syncs;
        if (!std::holds_alternative<BatchOutcome>(applied)) {
            std::printf("apply failed: %s\n", std::get<FileError>(applied).Describe().c_str());
            return 1;
        }
        const auto undoStart = Clock::now();
        auto undone = table->UndoLastBatch();
        const double undoSeconds = Seconds(Clock::now() - undoStart);
        std::printf("apply %zu rows (%zu changed, %zu new)  %8.3f s   %d waits for the disk "
                    "(target < 5 s)\n",
                    batch.Rows.size(), std::get<BatchOutcome>(applied).Changed,
                    std::get<BatchOutcome>(applied).Added, applySeconds, applySyncs);
        std::printf("undo of it                            %8.3f s   %s\n", undoSeconds,
                    std::holds_alternative<BatchOutcome>(undone) ? "" : "FAILED");
    }
    {
        // The same with the article tab's edit view following the table.
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".journal");
        std::filesystem::remove(path + ".batch");
        std::filesystem::copy_file(original, path);
        auto table = std::get<std::unique_ptr<ArticleTable>>(ArticleTable::Open(path));
        const CaptionTable captions;
        Silent ui;
        ArticleBrowser browser(*table, captions, ui, "shop.dbf");
        // The edit view keeps the table in its index's order, row by row.
        browser.EnterEditMode();
        auto read = ReadCsv(csv, "import.csv");
        auto previewed = PreviewImport(*table, std::get<CsvDocument>(read), "import.csv");
        const ArticleBatch batch = std::get<ChangePlan>(previewed).Batch();
        const auto start = Clock::now();
        auto applied = table->ApplyBatch(batch);
        const double applySeconds = Seconds(Clock::now() - start);
        const auto undoStart = Clock::now();
        auto undone = table->UndoLastBatch();
        std::printf("apply and undo with the edit view open %6.3f s + %.3f s  %s\n", applySeconds,
                    Seconds(Clock::now() - undoStart),
                    std::holds_alternative<BatchOutcome>(applied) &&
                            std::holds_alternative<BatchOutcome>(undone)
                        ? ""
                        : "FAILED");
    }
    std::sort(previews.begin(), previews.end());
    std::printf("read + preview of 100,000 rows        %8.3f s   median of 3, worst %.3f s "
                "(target < 1 s)\n",
                previews[1], previews.back());
    std::printf("  new %zu, changed %zu, unchanged %zu, refused %zu\n", plan.Count(PlanStatus::New),
                plan.Count(PlanStatus::Changed), plan.Count(PlanStatus::Unchanged),
                plan.Count(PlanStatus::Refused));
    std::filesystem::remove_all(dir);
    return 0;
}
