// The "Log" tab on an audit log of a hundred thousand entries: the file read
// and its chain followed in one pass, the model filled and the first page
// painted; then a filter typed, and the last page after a jump to the end.
// The view reads only the rows it shows, so past the reading and the
// filter's one pass nothing should grow with the log. Last, the reading as
// the tab does it when shown, on a thread of its own, and how long the
// window's event loop stood still meanwhile (the model filled at the end).
#include "AuditLogModel.h"
#include "AuditLogTab.h"
#include "TempFolder.h"
#include "audit/AuditLog.h"

#include "../support/BenchClock.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

using bench::Clock;

// The lines as the log would hold them after that many appends, written at
// once (an append syncs each line, which only slows the set-up here).
void WriteLog(const std::string& path, int entries) {
    std::ofstream out(path, std::ios::binary);
    std::string previous = AuditEntry::GenesisHash;
    for (int i = 1; i <= entries; ++i) {
        AuditEntry entry;
        entry.Sequence = static_cast<uint64_t>(i);
        entry.Time = AuditEntry::TimeText(1797163200 - (entries - i) * 30);
        entry.User = "anna";
        entry.Station = "till-pc";
        entry.Program = i % 3 ? "window" : "vemo";
        entry.Action = i % 7 ? "article-edit" : "zero";
        entry.Ecr = std::to_string(i % 8 + 1);
        entry.Details = "row " + std::to_string(i) + " PRICE: 150 -> " + std::to_string(i % 900);
        entry.Previous = previous;
        const std::string line = entry.Line();
        previous = line.substr(line.size() - 66, 64);
        out << line << '\n';
    }
}

void Paint(QTableView& table) {
    table.viewport()->repaint();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 100000;
    TempFolder folder;
    const std::string path = folder.File(AuditLog::FileName);
    WriteLog(path, entries);

    AuditLogTab tab(path);
    tab.resize(1000, 600);
    tab.show();
    auto start = Clock::now();
    tab.Load();
    Paint(*tab.Table());
    const double load = bench::Seconds(Clock::now() - start);

    start = Clock::now();
    tab.FilterText()->setText("price: 150 -> 42");
    Paint(*tab.Table());
    const double filter = bench::Seconds(Clock::now() - start);
    const int found = tab.Model()->rowCount();
    tab.FilterText()->clear();

    start = Clock::now();
    tab.Table()->verticalScrollBar()->setValue(tab.Table()->verticalScrollBar()->maximum());
    Paint(*tab.Table());
    const double last = bench::Seconds(Clock::now() - start);

    // As the tab reads when shown: on a thread of its own. The window's
    // longest turn of its event loop meanwhile is how long it stood still.
    start = Clock::now();
    tab.LoadInBackground();
    double longestTurn = 0;
    while (tab.IsReading() || tab.Model()->rowCount() != entries) {
        const auto turn = Clock::now();
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        longestTurn = std::max(longestTurn, bench::Seconds(Clock::now() - turn));
    }
    const double background = bench::Seconds(Clock::now() - start);

    std::printf("audit log tab, %d entries: read, chain followed and first page %.3f s; "
                "filter (%d rows) %.3f s; last page %.3f s; read on its thread %.3f s, the "
                "window's longest turn meanwhile %.3f s\n",
                entries, load, found, filter, last, background, longestTurn);
    return tab.Model()->rowCount() == entries ? 0 : 1;
}
