// The article printout of a large shop's list as "Save as PDF" makes it:
// 3500 rows of a table, seven columns chosen, laid out on A4 pages by Qt's
// PDF writer with no display. Prints the median and the worst of several
// runs, the pages and the bytes. Given a path, leaves the PDF there for a
// look.

#include "ArticlePrintout.h"

#include "BenchClock.h"
#include "DbfBuilder.h"
#include "TempFolder.h"
#include "articles/ArticleTable.h"

#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Rows = 3500;

std::vector<Article> ShopArticles() {
    static const char* const Words[] = {"CAFFE",          "LATTE INTERO", "PANE",  "BISCOTTI",
                                        "ACQUA MINERALE", "OLIO EXTRA",   "PASTA", "RISO"};
    std::vector<Article> articles;
    for (int n = 1; n <= Rows; ++n) {
        Article a;
        a.code = std::to_string(8000000000000LL + n * 7919LL);
        a.name = std::string(Words[n % 8]) + " " + std::to_string(n);
        a.price = std::to_string(50 + n * 37 % 90000);
        a.soldQty = std::to_string(n % 17) + ".000";
        a.stockQty = std::to_string(n % 230) + ".500";
        a.soldAmt = std::to_string(n % 17 * (50 + n * 37 % 90000));
        a.minStock = std::to_string(n % 40) + ".00";
        articles.push_back(a);
    }
    return articles;
}

} // namespace

int main(int argc, char** argv) {
    // The PDF writer needs the toolkit's fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    constexpr int Runs = 10;
    TempFolder folder;
    folder.Write("articles.dbf", BuildArticleDbf(ShopArticles()));
    auto opened = ArticleTable::Open(folder.File("articles.dbf"));
    if (auto* error = std::get_if<FileError>(&opened)) {
        std::fprintf(stderr, "%s\n", error->Describe().c_str());
        return 1;
    }
    const auto table = std::get<std::unique_ptr<ArticleTable>>(std::move(opened));
    ArticlePrintoutData data{
        table.get(),
        {},
        {"BAR_CODE", "NAME", "PRICE", "SOLD_QTY", "SOLD_AMT", "STOCK_QTY", "MIN_STOCK"},
        QDateTime::currentDateTime()};
    for (uint32_t record = Rows; record-- > 0;)
        data.Rows.push_back(record);

    std::vector<double> wall;
    std::vector<double> cpu;
    QByteArray pdf;
    for (int run = 0; run < Runs; ++run) {
        const auto started = bench::Clock::now();
        const double cpuStarted = bench::ThreadCpuSeconds();
        pdf = ArticlePrintoutPdf(data);
        wall.push_back(bench::Seconds(bench::Clock::now() - started) * 1000);
        cpu.push_back((bench::ThreadCpuSeconds() - cpuStarted) * 1000);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    if (argc > 1) {
        QFile out(QFile::decodeName(argv[1]));
        if (out.open(QIODevice::WriteOnly)) out.write(pdf);
    }
    std::printf("PDF of the article printout, %d rows x 7 columns, %d runs, %lld bytes\n", Rows,
                Runs, static_cast<long long>(pdf.size()));
    std::printf("%-40s wall median %7.2f worst %7.2f ms   cpu median %7.2f worst %7.2f ms   "
                "(target < 1000 ms)\n",
                "PDF, from the table", wall[Runs / 2], wall.back(), cpu[Runs / 2], cpu.back());
    return 0;
}
