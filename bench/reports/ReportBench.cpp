// The PLU report of a full register (3500 PLUs, every one sold), formatted
// the way the Reports tab and `vemo report` take it: the report itself (its
// lines and its table), then the saved text and the CSV made from it.
// Prints the median and the worst of several runs of each, as wall time and
// as the CPU time of this thread (the machine may be busy with other work).

#include "reports/ReportCsv.h"
#include "reports/ReportFile.h"
#include "reports/ReportPlu.h"

#include "BenchClock.h"
#include "ManualClock.h"
#include "SoldPluImage.h"

#include "common/CaptionTable.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Times {
    std::vector<double> wall;
    std::vector<double> cpu;
};

// One timed step: wall and thread CPU milliseconds.
struct Stopwatch {
    bench::Clock::time_point wall = bench::Clock::now();
    double cpu = bench::ThreadCpuSeconds();

    void Into(Times& times, const Stopwatch& from) const {
        times.wall.push_back(bench::Seconds(wall - from.wall) * 1000);
        times.cpu.push_back((cpu - from.cpu) * 1000);
    }
};

void Print(const char* what, Times times, const char* target) {
    std::sort(times.wall.begin(), times.wall.end());
    std::sort(times.cpu.begin(), times.cpu.end());
    const std::size_t middle = times.wall.size() / 2;
    std::printf("%-40s wall median %6.3f worst %6.3f ms   cpu median %6.3f worst %6.3f ms%s\n",
                what, times.wall[middle], times.wall.back(), times.cpu[middle], times.cpu.back(),
                target);
}

void AddSum(Times& sum, const Times& a, const Times& b) {
    for (std::size_t n = 0; n < a.wall.size(); ++n) {
        sum.wall.push_back(a.wall[n] + b.wall[n]);
        sum.cpu.push_back(a.cpu[n] + b.cpu[n]);
    }
}

} // namespace

int main() {
    constexpr int Runs = 50;
    auto image = bench::SoldPluImage();
    const CaptionTable captions;
    EcrFlags registers;
    registers[1] = true;
    registers[2] = true;
    OneBasedArray<std::string, EcrCount> names;
    const ManualClock clock;
    const ReportSources sources{*image, captions, registers, names, clock};

    Times builds, texts, csvs;
    std::size_t textBytes = 0;
    std::size_t csvBytes = 0;
    for (int run = 0; run < Runs; ++run) {
        const Stopwatch start;
        const Report report = ReportPlu(sources);
        const Stopwatch built;
        const std::string text = ReportFileBytes(report, ReportFileForm::Text);
        const Stopwatch textDone;
        const std::string csv = ReportCsv(report);
        const Stopwatch csvDone;
        if (report.Lines.size() != 3 + 1 + 3500 + 2 || report.Table.Rows.size() != 3500) {
            std::fprintf(stderr, "the report does not list the 3500 PLUs\n");
            return 1;
        }
        textBytes = text.size();
        csvBytes = csv.size();
        built.Into(builds, start);
        textDone.Into(texts, built);
        csvDone.Into(csvs, textDone);
    }
    Times wholeText, wholeCsv;
    AddSum(wholeText, builds, texts);
    AddSum(wholeCsv, builds, csvs);
    std::printf("PLU report of 3500 sold PLUs, %d runs (%zu bytes of text, %zu of CSV)\n", Runs,
                textBytes, csvBytes);
    Print("report: lines and table", builds, "");
    Print("text file bytes from the report", texts, "");
    Print("CSV bytes from the report", csvs, "");
    Print("text, from the image", wholeText, "   (target < 5 ms)");
    Print("CSV, from the image", wholeCsv, "   (target < 5 ms)");
    return 0;
}
