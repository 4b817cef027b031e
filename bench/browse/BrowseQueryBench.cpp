// The browse query of the article tab over a shop-sized table of 100,000
// rows: setting the engine up over the rows in memory, then the queries the
// tab runs most (the reorder filter ordered by name, everything ordered by
// price), each several times, median and worst.
#include "DbfBuilder.h"
#include "articles/ArticleTable.h"
#include "browse/ArticleQuery.h"

#include "../support/BenchClock.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include <stdlib.h>

namespace {

using bench::Clock;

// Names as a shop's table holds them: mixed case, many sharing a first word.
std::string ArticleName(std::mt19937& random) {
    // Mixed case and shared first words mean that ordering by NAME and the like filter meet the
    // same word spelled differently, such as "Caffe" and "caffe".
    static const char* const kinds[] = {"Caffe", "LATTE", "pane",  "Biscotti",   "acqua",
                                        "Vino",  "PASTA", "olio",  "Formaggio",  "tonno",
                                        "Riso",  "BIRRA", "succo", "Cioccolato", "the"};
    static const char* const makers[] = {"Rossi", "BIANCHI", "verdi", "Conti", "GALLI",
                                         "neri",  "Ferri",   "MORO",  "bruno", "Costa"};
    static const char* const sizes[] = {"250g", "500G", "1kg", "1L", "75cl", "6x33cl", "100g"};
    // Draws one entry of any array with equal odds; the upper bound is inclusive, hence the minus
    // one. Fifteen kinds, ten makers and seven sizes give 1,050 distinct names, so 100,000 rows
    // repeat each name about 95 times.
    auto pick = [&](const auto& list) {
        return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(random)];
    };
    return std::string(pick(kinds)) + " " + pick(makers) + " " + pick(sizes);
}

// Fixed decimals whatever the value, so Decimal(2.25, 3) gives "2.250" and Decimal(7, 2) gives
// "7.00".
std::string Decimal(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The fixed seed builds the same table on every run, so timings from different runs compare like
// with like.
std::vector<Article> ShopArticles(uint32_t rows) {
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> price(50, 20000), stock(-5, 200), minimum(0, 20), sold(0, 3);
    std::vector<Article> articles(rows);
    for (uint32_t i = 0; i < rows; ++i) {
        Article& a = articles[i];
        // The multiplication comes before the modulo. Below 100,000 rows, i times 7919 stays under
        // a billion, so the codes are all distinct; for example, i = 2 gives 8000000015838.
        a.code = std::to_string(8000000000000ULL + i * 7919ULL % 1000000000ULL);
        a.name = ArticleName(random);
        a.price = std::to_string(price(random));
        a.major = std::to_string(1 + i % 16);
        // Stock runs from -5 to 200 plus a quarter step by row: row 3 adds 0.75. Rows below their
        // minimum therefore turn up for STOCK_QTY<MIN_STOCK.
        a.stockQty = Decimal(stock(random) + (i % 4) * 0.25, 3);
        a.minStock = Decimal(minimum(random), 2);
        // The draw gives 0 in one case of four, so about a quarter of the rows hold "1.500" and
        // pass SOLD_QTY>0.
        a.soldQty = Decimal(sold(random) == 0 ? 1.5 : 0, 3);
        // Rows 999, 1999 and so on, which makes 100 deleted rows in 100,000.
        a.deleted = i % 1000 == 999;
    }
    return articles;
}

std::unique_ptr<ArticleTable> OpenTable(const std::string& path) {
    auto opened = ArticleTable::Open(path);
    if (auto* error = std::get_if<FileError>(&opened)) {
        std::fprintf(stderr, "open failed: %s\n", error->Describe().c_str());
        std::exit(1);
    }
    return std::get<std::unique_ptr<ArticleTable>>(std::move(opened));
}

// Each run sets up a fresh engine over the same table. Only the last one is kept, the earlier ones
// are freed as they are replaced, and with nine runs the median is the fifth time.
std::unique_ptr<ArticleQuery> OpenQuery(const ArticleTable& table) {
    std::vector<double> times;
    std::unique_ptr<ArticleQuery> query;
    for (int run = 0; run < 9; ++run) {
        const auto start = Clock::now();
        auto opened = ArticleQuery::Open(table, "ArticlesIta.DBF");
        times.push_back(bench::Seconds(Clock::now() - start) * 1000);
        if (auto* error = std::get_if<std::string>(&opened)) {
            std::fprintf(stderr, "query open failed: %s\n", error->c_str());
            std::exit(1);
        }
        query = std::get<std::unique_ptr<ArticleQuery>>(std::move(opened));
    }
    std::sort(times.begin(), times.end());
    std::printf("%-48s median %7.3f ms   worst %7.3f ms\n", "engine set up over the rows",
                times[times.size() / 2], times.back());
    return query;
}

void TimeQuery(ArticleQuery& query, const std::optional<std::string>& condition, const char* order,
               const char* target) {
    std::vector<double> times;
    std::size_t rows = 0;
    // Fifteen runs give the eighth time as the median; the row count printed is that of the last
    // run.
    for (int run = 0; run < 15; ++run) {
        const auto start = Clock::now();
        auto selected = query.Select(condition, order);
        times.push_back(bench::Seconds(Clock::now() - start) * 1000);
        if (auto* error = std::get_if<std::string>(&selected)) {
            std::fprintf(stderr, "query failed: %s\n", error->c_str());
            std::exit(1);
        }
        rows = std::get<std::vector<uint32_t>>(selected).size();
    }
    std::sort(times.begin(), times.end());
    const std::string what = condition.value_or("no filter") + " order by " + order;
    std::printf("%-48s median %7.3f ms   worst %7.3f ms   %6zu rows   (target %s)\n", what.c_str(),
                times[times.size() / 2], times.back(), rows, target);
}

} // namespace

int main() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vemobrowseXXXXXX").string();
    const std::string dir = std::string(mkdtemp(pattern.data())) + "/";
    const std::string path = dir + "articles100k.dbf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is opened.
    std::ofstream(path, std::ios::binary) << BuildArticleDbf(ShopArticles(100000));
    {
        const auto table = OpenTable(path);
        std::printf("table of %u records (every 1000th deleted)\n", table->RecordCount());
        const auto query = OpenQuery(*table);
        TimeQuery(*query, "STOCK_QTY<MIN_STOCK", "NAME", "< 100 ms");
        TimeQuery(*query, std::nullopt, "PRICE", "< 100 ms");
        TimeQuery(*query, std::nullopt, "NAME", "-");
        TimeQuery(*query, "SOLD_QTY>0", "BAR_CODE", "-");
        TimeQuery(*query, "NAME like 'caffe%' and PRICE>1000", "NAME", "-");
    }
    std::filesystem::remove_all(dir);
    return 0;
}
