// The article table at a shop's scale and beyond: opening a generated table
// of 100,000 and of 1,000,000 rows (time and memory), the on-line look-up on
// the large one (random codes, in-store codes, linked articles), and one
// booking as the station makes it (journal line synced, row written, synced).
#include "articles/ArticleLookup.h"
#include "articles/ArticleTable.h"

#include "../support/BenchClock.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

using bench::Clock;

// Fields as a shop's table has them: 117-byte records.
struct Shape {
    const char* name;
    char type;
    int width;
    int decimals;
};
constexpr Shape Layout[] = {
    {"BAR_CODE", 'C', 14, 0}, {"NAME", 'C', 30, 0},      {"PRICE", 'N', 10, 0},
    {"MAJOR", 'N', 4, 0},     {"MAJOR_PLU", 'L', 1, 0},  {"INTERNAL", 'L', 1, 0},
    {"SOLD_QTY", 'N', 10, 3}, {"STOCK_QTY", 'N', 10, 3}, {"SOLD_AMT", 'N', 12, 0},
    {"LINK", 'C', 14, 0},     {"MIN_STOCK", 'N', 10, 3}};

std::string Code(uint32_t row) {
    char text[16];
    if (row % 100 == 7) // an in-store code: value digits zeroed
        std::snprintf(text, sizeof text, "2%06u000000", row % 1000000);
    else
        std::snprintf(text, sizeof text, "80%011u", row);
    return text;
}

std::string Field(const Shape& shape, const std::string& value) {
    const std::string blanks(static_cast<std::size_t>(shape.width) - value.size(), ' ');
    return shape.type == 'N' ? blanks + value : value + blanks;
}

// Every 50th row is a deposit-style article with major 0 that links to the
// row after it.
std::string Record(uint32_t row) {
    const bool linked = row % 50 == 3;
    const std::string values[] = {Code(row),
                                  "ARTICLE " + std::to_string(row),
                                  std::to_string(100 + row % 5000),
                                  linked ? "0" : std::to_string(1 + row % 16),
                                  "F",
                                  "F",
                                  "0.000",
                                  std::to_string(row % 300) + ".000",
                                  "0",
                                  linked ? Code(row + 1) : "0",
                                  "5.000"};
    std::string record = " ";
    for (std::size_t i = 0; i < std::size(Layout); ++i)
        record += Field(Layout[i], values[i]);
    return record;
}

void WriteTable(const std::string& path, uint32_t rows) {
    std::string header(32, '\0');
    const int recordLength = 117;
    const int headerLength = 32 + 32 * static_cast<int>(std::size(Layout)) + 1;
    header[0] = 0x03;
    header[1] = 126, header[2] = 1, header[3] = 1;
    for (int i = 0; i < 4; ++i)
        header[4 + static_cast<std::size_t>(i)] = static_cast<char>((rows >> (8 * i)) & 0xFF);
    header[8] = static_cast<char>(headerLength & 0xFF),
    header[9] = static_cast<char>(headerLength >> 8);
    header[10] = static_cast<char>(recordLength & 0xFF),
    header[11] = static_cast<char>(recordLength >> 8);
    header[29] = 0x03;
    for (const Shape& shape : Layout) {
        std::string descriptor(32, '\0');
        std::copy_n(shape.name, std::char_traits<char>::length(shape.name), descriptor.begin());
        descriptor[11] = shape.type;
        descriptor[16] = static_cast<char>(shape.width);
        descriptor[17] = static_cast<char>(shape.decimals);
        header += descriptor;
    }
    header += '\x0D';
    std::ofstream out(path, std::ios::binary);
    out << header;
    std::string block;
    for (uint32_t row = 0; row < rows; ++row) {
        block += Record(row);
        if (block.size() > (1 << 20)) out << block, block.clear();
    }
    out << block << '\x1A';
}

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
            sale.keyDigits = Code(row);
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

void BookingFigures(ArticleTable& table, uint32_t rows) {
    std::mt19937 random(777);
    std::uniform_int_distribution<uint32_t> pick(0, rows - 1);
    std::vector<double> times;
    for (int i = 0; i < 500; ++i) {
        const auto start = Clock::now();
        auto booked = table.BookSale(pick(random), 1, 1);
        times.push_back(Microseconds(Clock::now() - start) / 1000.0);
        if (auto* error = std::get_if<FileError>(&booked)) {
            std::fprintf(stderr, "booking failed: %s\n", error->Describe().c_str());
            std::exit(1);
        }
    }
    Percentiles("booking (journal synced, row written, synced)", times, "ms", "p99 < 5 ms");
}

// What this disk gives a single small write and its sync, for comparison:
// a booking waits for two of them.
void DiskFigures(const std::string& dir) {
    const std::string path = dir + "sync-probe";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
    std::vector<double> times;
    const std::string record(117, 'x');
    for (int i = 0; i < 500; ++i) {
        const auto start = Clock::now();
        if (::pwrite(fd, record.data(), record.size(), (i % 64) * 117) < 0 || ::fdatasync(fd) != 0)
            break;
        times.push_back(Microseconds(Clock::now() - start) / 1000.0);
    }
    ::close(fd);
    if (!times.empty()) Percentiles("this disk: one 117-byte pwrite + fdatasync", times, "ms", "-");
}

} // namespace

// An argument names the directory to work in: the booking waits for that
// disk. The default is the system's temporary directory.
int main(int argc, char** argv) {
    const std::filesystem::path base =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    std::string pattern = (base / "vemoarticlesXXXXXX").string();
    const std::string dir = std::string(mkdtemp(pattern.data())) + "/";
    const std::string small = dir + "articles100k.dbf";
    const std::string large = dir + "articles1m.dbf";
    WriteTable(small, 100000);
    WriteTable(large, 1000000);
    {
        auto table = OpenTimed(small, 100000, "< 0.1 s");
        DiskFigures(dir);
        BookingFigures(*table, 100000);
    }
    {
        auto table = OpenTimed(large, 1000000, "< 1 s");
        LookupFigures(*table, 1000000);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
