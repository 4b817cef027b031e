// The PDF of the PLU report of a full register (3500 PLUs, every one sold),
// as the Reports tab's Save makes it: the report's lines laid out on A4
// pages in a fixed-pitch font by Qt's PDF writer, with no display. Prints
// the median and the worst of several runs, the pages and the bytes.

#include "ReportPages.h"
#include "reports/ReportPlu.h"

#include "BenchClock.h"
#include "ManualClock.h"
#include "SoldPluImage.h"

#include "common/CaptionTable.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    // The PDF writer needs the toolkit's fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    constexpr int Runs = 10;
    auto image = bench::SoldPluImage();
    const CaptionTable captions;
    EcrFlags registers;
    registers[1] = true;
    OneBasedArray<std::string, EcrCount> names;
    const ManualClock clock;
    const Report report = ReportPlu({*image, captions, registers, names, clock});
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    std::vector<double> wall;
    std::vector<double> cpu;
    qsizetype bytes = 0;
    for (int run = 0; run < Runs; ++run) {
        const auto started = bench::Clock::now();
        const double cpuStarted = bench::ThreadCpuSeconds();
        bytes = ReportPdf(report, font).size();
        wall.push_back(bench::Seconds(bench::Clock::now() - started) * 1000);
        cpu.push_back((bench::ThreadCpuSeconds() - cpuStarted) * 1000);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("PDF of the PLU report of 3500 sold PLUs (%zu lines), %d runs, %lld bytes\n",
                report.Lines.size(), Runs, static_cast<long long>(bytes));
    std::printf("%-40s wall median %7.2f worst %7.2f ms   cpu median %7.2f worst %7.2f ms   "
                "(target < 200 ms)\n",
                "PDF, from the report", wall[Runs / 2], wall.back(), cpu[Runs / 2], cpu.back());
    return 0;
}
