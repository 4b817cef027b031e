// The History tab over a year of a busy shop, offscreen: how long from the
// question to the first chart painted. Takes the history file the history
// benchmark keeps (vemo_history_bench --keep FILE).
//
//   vemo_history_tab_bench FILE
#include "BenchClock.h"
#include "HistoryCharts.h"
#include "HistoryTab.h"
#include "history/HistoryStore.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already set in the environment. It must come before
    // QApplication, which picks the platform when it is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::printf(
            "usage: vemo_history_tab_bench FILE (a year kept by vemo_history_bench --keep)\n");
        return 0;
    }
    const std::string path = argv[1];
    // The tab calls this factory to open the file read-only; path is captured by reference and
    // lives until main returns.
    HistoryTab tab([&]() -> std::variant<std::unique_ptr<HistorySource>, std::string> {
        auto opened = HistoryStore::Open(path, HistoryStore::Mode::Read);
        if (auto* error = std::get_if<FileError>(&opened)) return error->Describe();
        return std::unique_ptr<HistorySource>(
            std::move(std::get<std::unique_ptr<HistoryStore>>(opened)));
    });
    tab.resize(1280, 800);
    tab.show();
    struct Question {
        const char* name;
        HistoryKind kind;
        HistoryGrouping by;
    };
    const Question questions[] = {
        {"totals of the year by month", HistoryKind::Totals, HistoryGrouping::Month},
        {"totals of the year by day", HistoryKind::Totals, HistoryGrouping::Day},
        {"articles of the year", HistoryKind::Articles, HistoryGrouping::Whole}};
    for (const Question& question : questions) {
        // Entries are chosen by their item data, the enum as an int; if findData finds nothing it
        // returns -1, which clears the selection.
        tab.KindBox()->setCurrentIndex(tab.KindBox()->findData(static_cast<int>(question.kind)));
        tab.ByBox()->setCurrentIndex(tab.ByBox()->findData(static_cast<int>(question.by)));
        tab.FromEdit()->setDate(QDate(2026, 1, 1));
        tab.ToEdit()->setDate(QDate(2026, 12, 31));
        std::size_t rows = 0;
        // Starts after the form is filled, so only the answer and the first paint are timed.
        const auto start = bench::Clock::now();
        if (!tab.Ask()) {
            std::fprintf(stderr, "the tab did not answer\n");
            return 1;
        }
        rows = tab.Answer().Rows.size();
        // The chart as the window paints it.
        const QImage painted = tab.Charts()->grab().toImage();
        // The grab is done before the clock is read, so painting the chart counts in the time.
        const double seconds = bench::Seconds(bench::Clock::now() - start);
        std::printf("History tab: %-30s first chart painted in %6.3f s (%zu rows, %dx%d)\n",
                    question.name, seconds, rows, painted.width(), painted.height());
    }
    return 0;
}
