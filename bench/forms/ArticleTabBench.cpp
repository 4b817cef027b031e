// The article tab on a table of a million rows, as the operator meets it:
// from the table already open in the station to the grid's first page
// (the browser's two views, unfiltered, ordered by the bar code, and the
// grid painted), then from a press on "Last" to the last page painted. The
// grid reads only the rows it shows, so neither should grow with the table
// beyond the sorts.
#include "ArticleGrid.h"
#include "ArticleGridModel.h"
#include "ScriptedOperator.h"
#include "TempFolder.h"
#include "articles/ArticleTable.h"
#include "browse/ArticleBrowser.h"
#include "browse/PrintSelection.h"
#include "common/CaptionTable.h"

#include "../support/BenchClock.h"
#include "../support/ShopTable.h"

#include <QApplication>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::Clock;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Paints the grid now, as the event loop would when it is shown.
void Paint(ArticleGrid& grid) {
    grid.viewport()->repaint();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const uint32_t rows = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 1000000;
    TempFolder folder;
    const std::string path = folder.File("shop.dbf");
    bench::WriteShopTable(path, rows);
    auto opened = ArticleTable::Open(path);
    if (auto* error = std::get_if<FileError>(&opened)) {
        std::fprintf(stderr, "open failed: %s\n", error->Describe().c_str());
        return 1;
    }
    auto table = std::get<std::unique_ptr<ArticleTable>>(std::move(opened));

    CaptionTable captions;
    ScriptedOperator ui;
    std::vector<double> firstPage, lastPage;
    for (int run = 0; run < 5; ++run) {
        ArticleGrid grid;
        grid.resize(1000, 700);
        grid.show();
        PrintSelection selection;
        const auto start = Clock::now();
        ArticleBrowser browser(*table, captions, ui, "shop.dbf");
        ArticleGridModel model(browser, selection);
        grid.setModel(&model);
        Paint(grid);
        firstPage.push_back(bench::Seconds(Clock::now() - start));

        const auto scroll = Clock::now();
        grid.scrollToBottom();
        Paint(grid);
        lastPage.push_back(bench::Seconds(Clock::now() - scroll));
        if (grid.verticalScrollBar()->value() != grid.verticalScrollBar()->maximum() ||
            model.rowCount() != static_cast<int>(browser.QueryRows().size())) {
            std::fprintf(stderr, "the grid did not reach the last row\n");
            return 1;
        }
        grid.setModel(nullptr);
    }
    std::printf("article tab, %u rows: first page %.3f s median (worst %.3f s), "
                "last page after Last %.4f s median (worst %.4f s)\n",
                rows, Median(firstPage), *std::max_element(firstPage.begin(), firstPage.end()),
                Median(lastPage), *std::max_element(lastPage.begin(), lastPage.end()));
    return 0;
}
