// A chain of shops on one PostgreSQL server: each of N stations (50 unless
// told) keeps a history of its days (a small shop: 2 registers closing every
// day with some 100 of their 400 PLUs sold, and 400 on-line bookings a
// register a day), then all of them sync to one empty server at once, each
// over its own connection. Prints how many rows a second the server took,
// and how long the chain's year by month and its top 20 articles take.
//
//   pg_virtualenv -t vemo_history_chain_bench [--stations N] [--days D]
#include "BenchClock.h"
#include "history/HistoryQuery.h"
#include "history/HistoryStore.h"
#include "history/ServerHistory.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Registers = 2;
constexpr int Plus = 400;
// Each of the 200 draws picks one PLU uniformly and draws can repeat, so a register's day sells
// fewer than 200 distinct PLUs.
constexpr int PluSales = 200;
constexpr int BookingsPerRegister = 400;

// Counts days from 1 January 2026 at 21:00 local time (tm_mon stays 0 from the
// value-initialisation); mktime normalises an overlong day of month, so day 40 gives tm_mday 41 of
// January, that is 10 February. tm_isdst -1 lets mktime decide daylight saving.
std::time_t Evening(int day) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mday = 1 + day;
    local.tm_hour = 21;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// Draws from the station's shared generator, so the figures depend on the order of calls;
// DayJournal is called after each closing with the same generator.
ArchivedReport DayClosing(int day, std::mt19937& random) {
    ArchivedReport report;
    report.Kind = ReportKind::Totals;
    report.Time = Evening(day);
    std::uniform_int_distribution<int> amount(0, 50000), pick(1, Plus);
    for (int ecr = 1; ecr <= Registers; ++ecr) {
        EcrFigures figures;
        figures.Ecr = ecr;
        figures.Name = "ECR" + std::to_string(ecr);
        SalesTotals totals;
        // The net total lies between 500000 and 550000, and all of it is booked as cash.
        totals.NetTotal = 500000 + amount(random);
        totals.CashAmount = totals.NetTotal;
        totals.CashCount = 100;
        // Hours 8 to 20 inclusive, so 13 hourly slots are filled, each with 8 receipts and a
        // random amount.
        for (int h = 8; h <= 20; ++h) {
            totals.HourReceipts[static_cast<std::size_t>(h)] = 8;
            totals.HourAmount[static_cast<std::size_t>(h)] = amount(random);
        }
        figures.Totals = totals;
        // Indexed by PLU number 1..Plus, so slot 0 stays unused and the vector needs Plus + 1
        // entries.
        std::vector<int> sold(Plus + 1, 0);
        for (int sale = 0; sale < PluSales; ++sale)
            ++sold[static_cast<std::size_t>(pick(random))];
        // Every PLU is listed, even unsold ones with zeros; the code is 4000000000000 + p, and the
        // last two values are the sold count and 150 times it.
        for (int p = 1; p <= Plus; ++p)
            figures.Plus.push_back({p, std::to_string(4000000000000LL + p),
                                    "ART" + std::to_string(p), 1,
                                    1.0 * sold[static_cast<std::size_t>(p)],
                                    150.0 * sold[static_cast<std::size_t>(p)]});
        report.Registers.push_back(std::move(figures));
    }
    report.Text = "closing of day " + std::to_string(day) + "\r\n";
    return report;
}

std::string DayJournal(int day, std::mt19937& random) {
    std::tm local{};
    const std::time_t when = Evening(day);
    // The date comes from the same evening through localtime_r, so the journal's day matches the
    // closing's local day.
    localtime_r(&when, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    std::uniform_int_distribution<int> pick(1, Plus);
    std::string journal;
    char line[256];
    for (int i = 0; i < Registers * BookingsPerRegister; ++i) {
        const int article = pick(random), price = 100 + article;
        // 800 bookings spread evenly over 12 hours: 43200 / 800 = 54 s apart, so booking 799 lands
        // at 43146 s, which is 19:59:06. Registers alternate as 1 + i % 2, and the price is 100 +
        // article, e.g. article 7 costs 107.
        const int second = i * (12 * 3600 / (Registers * BookingsPerRegister));
        std::snprintf(line, sizeof line,
                      "%sT%02d:%02d:%02d+01:00 sale register=%d qty=1 price=%d amount=%d "
                      "record=%d code=%lld sold_qty=1.000 stock_qty=-1.000 sold_amt=%d\n",
                      date, 8 + second / 3600, second / 60 % 60, second % 60, 1 + i % Registers,
                      price, price, article, 4000000000000LL + article, price);
        journal += line;
    }
    return journal;
}

} // namespace

int main(int argc, char** argv) {
    int stations = 50, days = 30;
    // Arguments are read in pairs, so an unknown flag skips its value and an odd trailing one is
    // ignored; atoi gives 0 for a non-number.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--stations") == 0) stations = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--days") == 0) days = std::atoi(argv[i + 1]);
    }
    // Without a server the run prints why and exits 0, so it does not count as a failure.
    if (!std::getenv("PGHOST")) {
        std::printf("no PGHOST: the chain needs a server (pg_virtualenv %s)\n", argv[0]);
        return 0;
    }
    // The process id keeps concurrent runs in separate folders.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vemo-chain-bench-" + std::to_string(::getpid()));
    std::vector<std::unique_ptr<HistoryStore>> stores;
    const auto made = bench::Clock::now();
    for (int s = 0; s < stations; ++s) {
        const std::filesystem::path place = folder / std::to_string(s);
        std::filesystem::create_directories(place);
        auto opened = HistoryStore::Open((place / "history.sqlite").string(),
                                         HistoryStore::Mode::Write, "shop-" + std::to_string(s));
        if (auto* error = std::get_if<FileError>(&opened)) {
            std::fprintf(stderr, "%s\n", error->Describe().c_str());
            return 1;
        }
        auto& store =
            *stores.emplace_back(std::move(std::get<std::unique_ptr<HistoryStore>>(opened)));
        // Seeding with the station number gives each station different data that is the same from
        // run to run.
        std::mt19937 random(static_cast<unsigned>(s));
        const std::string journal = (place / "articles.journal").string();
        // Truncates or creates the journal, so nothing from an earlier run is imported.
        std::ofstream(journal, std::ios::trunc);
        for (int day = 0; day < days; ++day) {
            if (std::holds_alternative<FileError>(store.ArchiveClosing(DayClosing(day, random)))) {
                std::fprintf(stderr, "a closing could not be archived\n");
                return 1;
            }
            // The day's bookings are appended and the whole file is imported after each closing,
            // so the journal holds every day so far.
            std::ofstream(journal, std::ios::app) << DayJournal(day, random);
            store.ImportJournal(journal, nullptr, 2);
        }
    }
    std::printf("%d stations of %d days each made in %.1f s\n", stations, days,
                bench::Seconds(bench::Clock::now() - made));

    // An empty URI lets libpq take host, user and database from the PG environment variables. This
    // first connection is made before the timing starts and is kept for ANALYZE and the queries.
    auto first = ServerHistory::Connect("postgresql://", ServerHistory::Create::IfEmpty);
    if (auto* error = std::get_if<std::string>(&first)) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 1;
    }
    auto& server = *std::get<std::unique_ptr<ServerHistory>>(first);
    // Atomics, because every sync thread adds to them at once.
    std::atomic<int64_t> rows{0};
    std::atomic<int> failed{0};
    const auto start = bench::Clock::now();
    {
        std::vector<std::thread> syncs;
        for (auto& store : stores)
            syncs.emplace_back([&, station = store.get()] {
                auto result = SyncToServer(*station, "postgresql://");
                if (auto* error = std::get_if<std::string>(&result)) {
                    std::fprintf(stderr, "%s\n", error->c_str());
                    ++failed;
                } else {
                    rows += std::get<int64_t>(result);
                }
            });
        // All threads are joined before the clock is read, so the time covers the slowest station.
        for (auto& sync : syncs)
            sync.join();
    }
    const double took = bench::Seconds(bench::Clock::now() - start);
    std::printf("%d stations synced at once to an empty server: %.1f s, %lld rows, %.0f rows/s%s\n",
                stations, took, static_cast<long long>(rows.load()), rows.load() / took,
                failed ? " (some failed)" : "");
    // Refreshes the planner statistics after the bulk load, so the timed queries are planned
    // against the loaded tables.
    server.Run("ANALYZE", {});
    const HistoryQuery questions[] = {
        {.Kind = HistoryKind::Totals,
         .From = "2026-01-01",
         .To = "2026-12-31",
         .By = HistoryGrouping::Month,
         .Ecrs = {},
         .Station = "",
         .Top = 0},
        {.Kind = HistoryKind::Articles,
         .From = "2026-01-01",
         .To = "2026-12-31",
         .By = HistoryGrouping::Month,
         .Ecrs = {},
         .Station = "",
         .Top = 20},
    };
    const char* names[] = {"the chain's year by month (totals)",
                           "top 20 articles by month, each station"};
    for (std::size_t q = 0; q < std::size(questions); ++q) {
        double best = 1e9;
        std::size_t count = 0;
        // Keeps the fastest of three runs; the row count is that of the last run.
        for (int run = 0; run < 3; ++run) {
            const auto asked = bench::Clock::now();
            auto answer = RunHistoryQuery(server, questions[q]);
            if (auto* error = std::get_if<std::string>(&answer)) {
                std::fprintf(stderr, "%s\n", error->c_str());
                return 1;
            }
            best = std::min(best, bench::Seconds(bench::Clock::now() - asked));
            count = std::get<HistoryTable>(answer).Rows.size();
        }
        std::printf("PostgreSQL %-40s %8.3f s  (%zu rows)\n", names[q], best, count);
    }
    // The stores are destroyed before their folder is removed.
    stores.clear();
    std::filesystem::remove_all(folder);
    // Exits with 1 if any station failed to sync, even though the timings were printed.
    return failed ? 1 : 0;
}
