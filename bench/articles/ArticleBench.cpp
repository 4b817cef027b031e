// The article table at a shop's scale and beyond: opening a generated table
// of 100,000 and of 1,000,000 rows (time and memory), the on-line look-up on
// the large one (random codes, in-store codes, linked articles), a whole
// sale exchange of the dialogue (keys taken apart to reply built, booking
// excluded), and one booking as the station makes it (journal line synced,
// row written) against one bare write and sync of the same size.
#include "articles/ArticleLookup.h"
#include "articles/ArticleTable.h"
#include "image/CharacterTable.h"
#include "sale/SaleDialogue.h"

#include "../support/BenchClock.h"
#include "../support/ShopTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

using bench::Clock;

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

double Microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void Percentiles(const char* what, std::vector<double> times, const char* unit,
                 const char* target) {
    std::sort(times.begin(), times.end());
    std::printf("%-44s p50 %8.3f %s   p99 %8.3f %s   max %8.3f %s   (%zu, target %s)\n", what,
                times[times.size() / 2], unit, times[times.size() * 99 / 100], unit, times.back(),
                unit, times.size(), target);
}

std::unique_ptr<ArticleTable> OpenTimed(const std::string& path, uint32_t rows,
                                        const char* target) {
    std::vector<double> seconds;
    std::unique_ptr<ArticleTable> table;
    long memory = 0;
    for (int run = 0; run < 3; ++run) {
        table.reset();
        const long before = ResidentKiB();
        const auto start = Clock::now();
        auto opened = ArticleTable::Open(path);
        seconds.push_back(bench::Seconds(Clock::now() - start));
        if (auto* error = std::get_if<FileError>(&opened)) {
            std::fprintf(stderr, "open failed: %s\n", error->Describe().c_str());
            std::exit(1);
        }
        table = std::get<std::unique_ptr<ArticleTable>>(std::move(opened));
        if (run == 0) memory = ResidentKiB() - before;
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("open %7u rows (%5.1f MB file)   median %6.3f s   worst %6.3f s   memory %6.1f MB "
                "(target %s)\n",
                rows, static_cast<double>(std::filesystem::file_size(path)) / 1e6, seconds[1],
                seconds[2], static_cast<double>(memory) / 1024.0, target);
    return table;
}

void LookupFigures(ArticleTable& table, uint32_t rows) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<uint32_t> pick(0, rows - 2);
    struct Kind {
        const char* what;
        uint32_t remainder; // rows whose number leaves this remainder (or any)
        uint32_t modulus;
    } kinds[] = {{"look-up, random existing codes (1M rows)", 0, 1},
                 {"look-up, in-store codes (1M rows)", 7, 100},
                 {"look-up, linked articles (1M rows)", 3, 50}};
    for (const Kind& kind : kinds) {
        std::vector<double> times;
        int found = 0;
        for (int i = 0; i < 100000; ++i) {
            uint32_t row = pick(random);
            row = row - row % kind.modulus + kind.remainder;
            SaleContext sale;
            sale.keyDigits = bench::ShopCode(row);
            // An in-store label carries its value in digits 8 to 12.
            if (kind.modulus == 100) sale.keyDigits.replace(7, 5, "01250");
            ArticleLookupResult result;
            const auto start = Clock::now();
            found += LookupArticle(&table, sale, result) ? 1 : 0;
            times.push_back(Microseconds(Clock::now() - start));
        }
        if (found != 100000)
            std::fprintf(stderr, "%s: only %d of 100000 found\n", kind.what, found);
        Percentiles(kind.what, times, "us", "p99 < 10 us");
    }
}

// The keys a register sends for a code, through the dialogue to the reply
// it would be sent: the look-up, the chain, the description in the
// register's codes, the key part. The sale is left pending, not booked.
void SaleExchangeFigures(ArticleTable& table, uint32_t rows) {
    std::mt19937 random(4242);
    std::uniform_int_distribution<uint32_t> pick(0, rows - 2);
    const CharacterTable characters;
    std::vector<double> times;
    std::size_t replies = 0;
    for (int i = 0; i < 100000; ++i) {
        SaleContext sale;
        sale.inText = "2*" + bench::ShopCode(pick(random)) + "I";
        const auto start = Clock::now();
        SplitToken(sale);
        const SaleStep step = HandleTokens(sale, {&table, &characters, 1});
        times.push_back(Microseconds(Clock::now() - start));
        replies += step.send ? 1 : 0;
    }
    if (replies != 100000) std::fprintf(stderr, "sale exchange: only %zu replies\n", replies);
    Percentiles("sale exchange, keys to reply (1M rows)", times, "us", "p99 < 1 ms");
}

// A booking as the station makes it (journal line synced, row written
// without waiting), against what this disk gives one write of the same size
// and its sync: the two are taken in turn, so that other work on the machine
// weighs on both alike. A booking waits for one sync, the journal line's; the
// table's rows are synced at a turn of the loop, every 64th booking in a
// rush, which is timed on its own.
void BookingFigures(ArticleTable& table, uint32_t rows, const std::string& dir) {
    constexpr int Samples = 2000;
    std::mt19937 random(777);
    std::uniform_int_distribution<uint32_t> pick(0, rows - 1);
    const std::string path = dir + "sync-probe";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
    const auto journalSize = [&] { return std::filesystem::file_size(table.Journal().Path()); };
    std::vector<double> bookings, bare, flushes;
    ArticleTable::TimePoint turn{};
    std::size_t lineSize = 0;
    for (int i = 0; i < Samples; ++i) {
        const auto before = journalSize();
        auto start = Clock::now();
        auto booked = table.BookSale(pick(random), 1, 1);
        bookings.push_back(Microseconds(Clock::now() - start) / 1000.0);
        if (auto* error = std::get_if<FileError>(&booked)) {
            std::fprintf(stderr, "booking failed: %s\n", error->Describe().c_str());
            std::exit(1);
        }
        // A rush: the loop turns every few milliseconds, never quiet for a second.
        turn += std::chrono::milliseconds(5);
        const std::size_t waiting = table.Unflushed();
        start = Clock::now();
        table.FlushIfQuiet(turn);
        if (table.Unflushed() < waiting)
            flushes.push_back(Microseconds(Clock::now() - start) / 1000.0);
        lineSize = static_cast<std::size_t>(journalSize() - before);
        const std::string line(lineSize, 'x');
        start = Clock::now();
        if (::pwrite(fd, line.data(), line.size(), (i % 64) * static_cast<off_t>(line.size())) <
                0 ||
            ::fdatasync(fd) != 0) {
            std::fprintf(stderr, "the disk probe failed\n");
            std::exit(1);
        }
        bare.push_back(Microseconds(Clock::now() - start) / 1000.0);
    }
    ::close(fd);
    std::filesystem::remove(path);
    char what[64];
    std::snprintf(what, sizeof what, "this disk: one %zu-byte pwrite + fdatasync", lineSize);
    Percentiles(what, bare, "ms", "-");
    Percentiles("booking (journal line synced, row written)", bookings, "ms", "p99 < 5 ms");
    if (!flushes.empty())
        Percentiles("table flush every 64 bookings, at a loop turn", flushes, "ms", "-");
    std::sort(bare.begin(), bare.end());
    std::sort(bookings.begin(), bookings.end());
    const double bareP99 = bare[bare.size() * 99 / 100];
    const double bookingP99 = bookings[bookings.size() * 99 / 100];
    const double ratio = bookingP99 / bareP99;
    std::printf("booking p99 / one write's p99 = %.2f (target within 1.5x and under 5 ms: %s)\n",
                ratio, ratio <= 1.5 && bookingP99 < 5.0 ? "met" : "NOT met");
}

} // namespace

// An argument names the directory to work in: the booking waits for that
// disk. The default is the system's temporary directory.
int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && std::string_view(argv[1]).starts_with("-"))) {
        std::printf("usage: vemo_articles_bench [DIR]\n"
                    "Times opening, look-ups and bookings on tables of 100,000 and 1,000,000\n"
                    "articles written in DIR (the system's temporary folder by default), so\n"
                    "that a booking waits for that disk.\n");
        return argc == 2 &&
                       (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")
                   ? 0
                   : 2;
    }
    const std::filesystem::path base =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    std::string pattern = (base / "vemoarticlesXXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "vemo_articles_bench: %s: %s\n", base.c_str(), std::strerror(errno));
        return 2;
    }
    const std::string dir = pattern + "/";
    const std::string small = dir + "articles100k.dbf";
    const std::string large = dir + "articles1m.dbf";
    bench::WriteShopTable(small, 100000);
    bench::WriteShopTable(large, 1000000);
    {
        auto table = OpenTimed(small, 100000, "< 0.1 s");
        BookingFigures(*table, 100000, dir);
    }
    {
        auto table = OpenTimed(large, 1000000, "< 1 s");
        LookupFigures(*table, 1000000);
        SaleExchangeFigures(*table, 1000000);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
