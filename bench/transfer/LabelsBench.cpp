// 1,000 shelf labels to PDF, as `vemo articles labels` makes them: the
// labels read from a table, laid out 3 x 8 with their EAN bars (libzint),
// and the PDF written. Target: under 2 s.
#include "articles/ArticleTable.h"
#include "transfer/ArticleCsv.h"
#include "transfer/ShelfLabels.h"

#include "../support/BenchClock.h"
#include "../support/ShopTable.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// The generated table's codes are not all EANs: the first twelve digits
// with their check digit, so that every label has its bars.
std::string WithCheckDigit(std::string code) {
    code.resize(12, '0');
    int sum = 0;
    for (std::size_t n = 0; n < 12; ++n)
        sum += (code[11 - n] - '0') * (n % 2 == 0 ? 3 : 1);
    return code + static_cast<char>('0' + (10 - sum % 10) % 10);
}

} // namespace

int main() {
    const std::string dir = std::filesystem::temp_directory_path() / "vemo-labels-bench/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    bench::WriteShopTable(dir + "shop.dbf", 1000);
    auto table = std::get<std::unique_ptr<ArticleTable>>(ArticleTable::Open(dir + "shop.dbf"));
    const std::vector<uint32_t> records = VisibleRecords(*table);
    std::vector<double> times;
    std::size_t bytes = 0, pages = 0, eans = 0;
    for (int run = 0; run < 5; ++run) {
        const auto start = bench::Clock::now();
        std::vector<LabelArticle> labels;
        for (uint32_t record : records) {
            labels.push_back(LabelFor(*table, record, 2, true));
            labels.back().Code = WithCheckDigit(labels.back().Code);
            labels.back().Ean = IsValidEan(labels.back().Code);
        }
        const auto laid = LayOutLabels(labels, std::get<LabelLayout>(LabelLayout::Parse("3x8", 8)));
        const std::string pdf = LabelsPdf(laid);
        times.push_back(bench::Seconds(bench::Clock::now() - start));
        bytes = pdf.size();
        pages = laid.size();
        eans = static_cast<std::size_t>(std::count_if(labels.begin(), labels.end(),
                                                      [](const LabelArticle& l) { return l.Ean; }));
    }
    std::sort(times.begin(), times.end());
    std::printf("1,000 labels to PDF (%zu with EAN bars)   %8.3f s median, %.3f s worst   "
                "(%zu pages, %zu bytes; target < 2 s)\n",
                eans, times[2], times.back(), pages, bytes);
    std::filesystem::remove_all(dir);
    return 0;
}
