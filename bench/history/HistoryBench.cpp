// A year of a busy shop in the sales history: 8 registers closing every day,
// each with a table of 3,500 PLUs of which it sells what 2,000 sales a day
// of a shop's popularity (the best sellers most) pick, some 500 PLUs, and
// 16 departments, 20 cashiers and 24 hours; and 2,000 on-line bookings per
// register per day. Prints how long one closing
// takes to archive, how long the year's questions take, the file's size and,
// when a PostgreSQL server is at hand (PGHOST, as pg_virtualenv sets), how
// long the sync of the year and the same questions there take.
//
//   vemo_history_bench [--days N] [--keep FILE]
#include "BenchClock.h"
#include "audit/AuditTrail.h"
#include "history/HistoryQuery.h"
#include "history/HistoryStore.h"
#include "history/ServerHistory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Table sizes of the generated shop; DayClosing and DayJournal derive every count from these, so
// the figures printed in main scale with them.
constexpr int Registers = 8;
constexpr int Plus = 3500;
constexpr int Departments = 16;
constexpr int Cashiers = 20;
constexpr int BookingsPerRegister = 2000;

// Returns 21:00 local time on the given day counted from the first of January of the year set
// below; mktime carries an overlong month over, so dayOfYear 40 gives tm_mday 41 of January, which
// becomes the tenth of February.
std::time_t Noon(int dayOfYear) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 1 + dayOfYear;
    local.tm_hour = 21;
    // A negative tm_isdst lets mktime decide daylight saving itself, so the hour stays 21 on
    // either side of the clock change.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// Sales fall off with the article's rank, as in a shop.
class Popularity {
  public:
    // Weights fall as 1/(1+rank): rank 0 weighs 1, rank 1 weighs 0.5, so the first PLU is drawn
    // twice as often as the second and 3500 times as often as the last.
    explicit Popularity(std::mt19937& random) : random_(random) {
        std::vector<double> weights(Plus);
        for (int i = 0; i < Plus; ++i)
            weights[static_cast<std::size_t>(i)] = 1.0 / (1 + i);
        pick_ = std::discrete_distribution<int>(weights.begin(), weights.end());
    }
    // Returns a rank from 0 to Plus-1; callers add 1 to get a PLU number.
    int Next() { return pick_(random_); }

  private:
    // Held by reference and shared with main's other draws, so the generator must outlive this
    // object. Any change to the order of draws changes every figure that follows from the fixed
    // seed.
    std::mt19937& random_;
    std::discrete_distribution<int> pick_;
};

constexpr int PluSalesPerRegister = 2000;

// Builds one day's closing of all registers and adds, through soldPlus, how many PLU rows had a
// nonzero count. Each register draws its own PluSalesPerRegister sales from the shared popularity.
ArchivedReport DayClosing(int day, std::mt19937& random, Popularity& popularity,
                          int64_t& soldPlus) {
    ArchivedReport report;
    report.Kind = ReportKind::Totals;
    report.Time = Noon(day);
    std::uniform_int_distribution<int> amount(0, 50000);
    for (int ecr = 1; ecr <= Registers; ++ecr) {
        EcrFigures figures;
        figures.Ecr = ecr;
        figures.Name = "ECR" + std::to_string(ecr);
        SalesTotals totals;
        totals.NetTotal = 2000000 + amount(random);
        totals.CashAmount = totals.NetTotal * 0.7;
        totals.CashCount = 400;
        for (int h = 0; h < 24; ++h) {
            // Only hours 8 to 20 inclusive carry receipts, 13 hours a day; the others stay zero.
            totals.HourReceipts[static_cast<std::size_t>(h)] = h >= 8 && h <= 20 ? 30 : 0;
            totals.HourAmount[static_cast<std::size_t>(h)] = h >= 8 && h <= 20 ? amount(random) : 0;
        }
        figures.Totals = totals;
        figures.Tenders = {{1, "Check", 2, 10, 12000}, {2, "Other Tenders", 2, 5, 8000}};
        // The register reads its whole table; what it did not sell is zero.
        std::vector<int> sold(Plus + 1, 0);
        for (int sale = 0; sale < PluSalesPerRegister; ++sale)
            ++sold[static_cast<std::size_t>(popularity.Next() + 1)];
        // Every PLU is pushed, sold or not, so each register's figures hold all 3500 rows.
        for (int p = 1; p <= Plus; ++p) {
            const int count = sold[static_cast<std::size_t>(p)];
            // The bool adds 1 for a PLU that was sold at least once, however many times.
            soldPlus += count != 0;
            figures.Plus.push_back({p, std::to_string(8000000000000LL + p),
                                    "ART" + std::to_string(p), 1 + p % Departments, 1.0 * count,
                                    100.0 * (1 + p % 50) * count});
        }
        for (int d = 1; d <= Departments; ++d)
            figures.Departments.push_back(
                {d, "DEPT" + std::to_string(d), 100u + static_cast<uint32_t>(d), 50000.0 * d});
        for (int c = 1; c <= Cashiers; ++c)
            figures.Cashiers.push_back(
                {c, "CASHIER" + std::to_string(c), 100000, 500, 99500, 0, 0, 70000});
        report.Registers.push_back(std::move(figures));
    }
    // A fixed 60,000-byte text stands for the printed report, so each archived closing carries
    // that much text.
    report.Text = std::string(60000, 'x');
    return report;
}

// Writes Registers*BookingsPerRegister booking lines, 16,000 with the constants above, all on the
// date of Noon(day).
std::string DayJournal(int day, Popularity& popularity) {
    std::tm local{};
    const std::time_t when = Noon(day);
    localtime_r(&when, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    std::string journal;
    // Reserves about 150 bytes a line so the string is not regrown while appending.
    journal.reserve(static_cast<std::size_t>(Registers * BookingsPerRegister) * 150);
    char line[256];
    for (int i = 0; i < Registers * BookingsPerRegister; ++i) {
        const int article = popularity.Next() + 1;
        const int price = 100 + article % 900;
        // The step is integer division: 46800/16000 gives 2 seconds. The last booking, i=15999,
        // falls at second 31998, which prints as 16:53:18.
        const int second = i * (13 * 3600 / (Registers * BookingsPerRegister));
        // Every 97th booking, starting with i=0, is written as a void; the register number cycles
        // 1 to 8 with i.
        std::snprintf(line, sizeof line,
                      "%sT%02d:%02d:%02d+01:00 %s register=%d qty=1 price=%d amount=%d record=%d "
                      "code=%lld sold_qty=1.000 stock_qty=-1.000 sold_amt=%d\n",
                      date, 8 + second / 3600, second / 60 % 60, second % 60,
                      i % 97 == 0 ? "void" : "sale", 1 + i % Registers, price, price, article,
                      8000000000000LL + article, price);
        journal += line;
    }
    return journal;
}

// Returns the wall time of run in seconds on the bench clock.
template <typename Run> double Timed(Run&& run) {
    const auto start = bench::Clock::now();
    run();
    return bench::Seconds(bench::Clock::now() - start);
}

// The three questions of the year, each timed (best of three, the file's
// pages then cached as on a station that answers often).
void Ask(HistorySource& source, const char* where) {
    // The same four questions are put to SQLite and to PostgreSQL, so their times compare
    // directly.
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
         .By = HistoryGrouping::Whole,
         .Ecrs = {},
         .Station = "",
         .Top = 20},
        {.Kind = HistoryKind::Hours,
         .From = "2026-01-01",
         .To = "2026-12-31",
         .By = HistoryGrouping::Whole,
         .Ecrs = {},
         .Station = "",
         .Top = 0},
        {.Kind = HistoryKind::Plu,
         .From = "2026-01-01",
         .To = "2026-12-31",
         .By = HistoryGrouping::Whole,
         .Ecrs = {},
         .Station = "",
         .Top = 20},
    };
    const char* names[] = {"year by month (totals)", "top 20 articles of the year",
                           "hour x weekday of the year", "top 20 PLUs of the closings"};
    // Keeps the fastest of three runs; rows holds the count from the last run, which should be the
    // same each time.
    for (std::size_t q = 0; q < std::size(questions); ++q) {
        double best = 1e9;
        std::size_t rows = 0;
        for (int run = 0; run < 3; ++run)
            best = std::min(best, Timed([&] {
                                auto answer = RunHistoryQuery(source, questions[q]);
                                if (auto* error = std::get_if<std::string>(&answer)) {
                                    std::fprintf(stderr, "%s\n", error->c_str());
                                    // A failed question ends the whole bench with exit status 1.
                                    std::exit(1);
                                }
                                rows = std::get<HistoryTable>(answer).Rows.size();
                            }));
        std::printf("%-10s %-30s %8.3f s  (%zu rows)\n", where, names[q], best, rows);
    }
    // The year's articles by day, as the command line prints them: a month
    // at a time, the first rows as soon as January is read.
    HistoryQuery byDay{.Kind = HistoryKind::Articles,
                       .From = "2026-01-01",
                       .To = "2026-12-31",
                       .By = HistoryGrouping::Day,
                       .Ecrs = {},
                       .Station = source.HoldsStations() ? "bench-shop" : "",
                       .Top = 0};
    // first stays 0 if no part ever brings a row.
    double first = 0;
    std::size_t rows = 0;
    const auto start = bench::Clock::now();
    // The callback fires once for each part as it is read, so first records the time when the
    // first non-empty part arrived.
    if (auto error = RunHistoryQueryInParts(source, byDay, [&](const HistoryTable& part) {
            if (rows == 0 && !part.Rows.empty())
                first = bench::Seconds(bench::Clock::now() - start);
            rows += part.Rows.size();
        })) {
        std::fprintf(stderr, "%s\n", error->c_str());
        std::exit(1);
    }
    std::printf("%-10s %-30s %8.3f s to the first row, %.3f s to the last (%zu rows)\n", where,
                "articles of the year by day", first, bench::Seconds(bench::Clock::now() - start),
                rows);
}

// The machine's load over the last minute, as /proc/loadavg says: a figure
// taken on a busy machine says so.
std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string minute;
    in >> minute;
    // An unreadable file leaves minute empty, which is shown as "?".
    return minute.empty() ? "?" : minute;
}

} // namespace

int main(int argc, char** argv) {
    int days = 365;
    std::string keep;
    // Arguments are read in pairs; an unknown flag is skipped along with its value, and a lone
    // trailing argument is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--days") == 0) days = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--keep") == 0) keep = argv[i + 1];
    }
    // The process id keeps concurrent runs from sharing a working folder.
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("vemo-history-bench-" + std::to_string(::getpid())))
                                   .string();
    std::filesystem::create_directories(folder);
    const std::string path = keep.empty() ? folder + "/history.sqlite" : keep;
    // A kept file that already exists is reused as it stands: the year is not generated again, and
    // only its size and the questions are measured.
    const bool reuse = !keep.empty() && std::filesystem::exists(keep);
    // The station name passed here matches the one Ask uses for the by-day query on a source that
    // holds stations.
    auto opened = HistoryStore::Open(path, HistoryStore::Mode::Write, "bench-shop");
    if (auto* error = std::get_if<FileError>(&opened)) {
        std::fprintf(stderr, "%s\n", error->Describe().c_str());
        return 1;
    }
    auto& store = *std::get<std::unique_ptr<HistoryStore>>(opened);

    // Fixed seed, so every run generates the same year.
    std::mt19937 random(2026);
    Popularity popularity(random);
    if (!reuse) {
        // An audit log beside the history, one zero recorded before each
        // closing, as the station does: each closing then records the log's
        // newest entry too. Not beside a file kept for later.
        std::optional<AuditTrail> trail;
        // The trail is created only when no file is kept, so the Record calls below run only then.
        if (keep.empty()) trail.emplace(folder + "/", "vemo");
        std::vector<double> closings;
        double importing = 0;
        int64_t soldPlus = 0;
        // generating covers the whole loop, including closing generation, archiving, journal
        // writing and import, while closings and importing time only the store's part.
        const double generating = Timed([&] {
            for (int day = 0; day < days; ++day) {
                const ArchivedReport report = DayClosing(day, random, popularity, soldPlus);
                if (trail) trail->Record(AuditAction::Zero, "1,2,3,4,5,6,7,8", "Total Sales");
                closings.push_back(Timed([&] {
                    const auto numbers = store.ArchiveClosing(report);
                    if (const auto* error = std::get_if<FileError>(&numbers)) {
                        std::fprintf(stderr, "%s\n", error->Describe().c_str());
                        std::exit(1);
                    }
                }));
                const std::string journal = folder + "/articles.journal";
                // The journal file is truncated and rewritten each day, so each import sees only
                // that day's bookings.
                std::ofstream(journal, std::ios::binary | std::ios::trunc)
                    << DayJournal(day, popularity);
                importing += Timed([&] { store.ImportJournal(journal, nullptr, 2); });
            }
        });
        // Sorted so the middle element is the median and the last is the worst.
        std::sort(closings.begin(), closings.end());
        std::printf("generated %d days in %.1f s: %lld PLU rows sold (of %d read, %.0f a "
                    "register a day) and %d bookings\n",
                    days, generating, static_cast<long long>(soldPlus), days * Registers * Plus,
                    static_cast<double>(soldPlus) / days / Registers,
                    days * Registers * BookingsPerRegister);
        std::printf(
            "archive one closing of 8 registers (%d PLUs read): median %.1f ms, worst %.1f ms\n",
            Registers * Plus, 1000 * closings[closings.size() / 2], 1000 * closings.back());
        std::printf("journal import: %.0f bookings/s\n",
                    days * Registers * BookingsPerRegister / importing);
    }
    // In SQLite's WAL mode this moves the log's pages into the main file and truncates the log, so
    // the size printed next counts all the data.
    store.Run("PRAGMA wal_checkpoint(TRUNCATE)", {});
    std::printf("history.sqlite: %.0f MB\n", std::filesystem::file_size(path) / 1e6);
    Ask(store, "SQLite");

    if (std::getenv("PGHOST")) {
        auto server = ServerHistory::Connect("postgresql://", ServerHistory::Create::IfEmpty);
        if (auto* error = std::get_if<std::string>(&server)) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return 1;
        }
        auto& pg = *std::get<std::unique_ptr<ServerHistory>>(server);
        int64_t sent = 0;
        const std::string loadBefore = LoadAverage();
        const double first = Timed([&] {
            auto result = pg.Upload(store);
            if (auto* error = std::get_if<std::string>(&result)) {
                std::fprintf(stderr, "%s\n", error->c_str());
                std::exit(1);
            }
            sent = std::get<int64_t>(result);
        });
        std::printf("sync of the year to an empty server: %.1f s (%lld rows, %.0f rows/s; "
                    "load average %s before, %s after)\n",
                    first, static_cast<long long>(sent), static_cast<double>(sent) / first,
                    loadBefore.c_str(), LoadAverage().c_str());
        // A second upload with nothing new measures how long it takes to find that the server is
        // up to date; its result is not checked.
        const double again = Timed([&] { pg.Upload(store); });
        std::printf("sync again, nothing new: %.3f s\n", again);
        // ANALYZE refreshes the planner's statistics after the bulk load, so the questions run
        // with plans that fit the data.
        pg.Run("ANALYZE", {});
        Ask(pg, "PostgreSQL");
    } else {
        std::printf("no PGHOST: the server's figures need a server (pg_virtualenv %s)\n", argv[0]);
    }
    // The folder is removed only when nothing is kept.
    if (keep.empty()) std::filesystem::remove_all(folder);
    return 0;
}
