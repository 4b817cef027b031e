// A day of a shop's sales through `vemo serve`: eight registers emulated on
// pseudo-terminals key the article table's codes, one item each as soon as
// the one before is booked, until 20,000 bookings (a busy day) are in the
// journal. The program's resident memory is read at the start (after a
// warm-up, once its tables, caches and the history's pages are in) and
// every 2,000 bookings to the end: what it keeps per booking shows as a
// slope that does not level off.
//
//   vemo_serve_soak_bench [--bookings N] [--registers N]
//
// VEMO_SOAK_WRAPPER (a command and its words, blank-separated, such as
// "heaptrack -o /tmp/serve") runs the program under a profiler.
#include "DbfBuilder.h"
#include "EmulatedShop.h"
#include "ShopRegister.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int ArticleCount = 200;

std::string CodeOf(int article) {
    return std::to_string(200000 + article);
}

std::vector<Article> Shop() {
    std::vector<Article> articles;
    for (int i = 0; i < ArticleCount; ++i)
        articles.push_back({.code = CodeOf(i),
                            .name = "ARTICLE " + std::to_string(i),
                            .price = std::to_string(100 + i),
                            .major = std::to_string(1 + i % 8)});
    return articles;
}

// kB of a field of /proc/PID/status ("VmRSS", "VmHWM"), -1 when gone.
long StatusKb(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string wanted = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(wanted, 0) == 0) return std::atol(line.c_str() + wanted.size());
    return -1;
}

// The process the resident memory is read of: the program, or the last
// child of a wrapper that runs it under a profiler.
pid_t Measured(pid_t started) {
    std::ifstream children("/proc/" + std::to_string(started) + "/task/" + std::to_string(started) +
                           "/children");
    pid_t child = 0, last = 0;
    while (children >> child)
        last = child;
    return last > 0 ? Measured(last) : started;
}

pid_t StartServe(const std::string& folder, const std::string& table) {
    std::vector<std::string> words;
    if (const char* wrapper = std::getenv("VEMO_SOAK_WRAPPER")) {
        std::istringstream split(wrapper);
        for (std::string word; split >> word;)
            words.push_back(word);
    }
    for (const char* word : {VEMO_BINARY, "--data", folder.c_str(), "serve", "--articles"})
        words.emplace_back(word);
    words.push_back(table);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Its output (a line a booking) goes to files: a pipe nobody reads
        // would stop it.
        const int out = ::open((folder + "/serve.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open((folder + "/serve.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int none = ::open("/dev/null", O_RDONLY);
        ::dup2(none, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Counts the journal's sale lines per register as the file grows.
class JournalWatch {
  public:
    explicit JournalWatch(std::string path) : path_(std::move(path)) {}

    void Read(std::vector<long>& booked) {
        std::ifstream file(path_, std::ios::binary);
        if (!file) return;
        file.seekg(static_cast<std::streamoff>(offset_));
        std::string chunk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::size_t lastEnd = chunk.rfind('\n');
        if (lastEnd == std::string::npos) return;
        offset_ += lastEnd + 1;
        std::size_t at = 0;
        while (at <= lastEnd) {
            const std::size_t end = chunk.find('\n', at);
            const std::string_view line(chunk.data() + at, end - at);
            at = end + 1;
            const std::size_t sale = line.find(" sale register=");
            if (sale == std::string_view::npos) continue;
            const int ecr = std::atoi(line.data() + sale + 15);
            if (ecr >= 1 && ecr < static_cast<int>(booked.size()))
                ++booked[static_cast<std::size_t>(ecr)];
        }
    }

  private:
    std::string path_;
    std::size_t offset_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    long bookings = 20000;
    int registers = 8;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--bookings") == 0) bookings = std::atol(argv[i + 1]);
        if (std::strcmp(argv[i], "--registers") == 0) registers = std::atoi(argv[i + 1]);
    }
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || argc % 2 == 0 || bookings < 100 ||
                     registers < 1 || registers > 8)) {
        std::printf("usage: vemo_serve_soak_bench [--bookings N (>= 100)] [--registers 1-8]\n");
        return argc > 1 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }

    EmulatedShop shop;
    std::vector<vemo::sim::RegisterMemory> tills;
    for (int n = 1; n <= registers; ++n)
        tills.push_back(ShopRegister("TILL " + std::to_string(n), 0, 100));
    EmulatedShop::Timing timing;
    timing.keepAlive = 500ms;
    shop.StartEmulator(EmulatedShop::SignOnAtPowerUp(std::move(tills)), timing);
    const std::string table = shop.folder.File("articles.dbf");
    shop.folder.Write("articles.dbf", BuildArticleDbf(Shop()));
    const pid_t serve = StartServe(shop.folder.Path(), table);
    for (int n = 1; n <= registers; ++n)
        if (!shop.emulator->waitUntil(
                n, [](const vemo::sim::RegisterStatus& s) { return s.signedOn && s.idle; }, 60s)) {
            std::fprintf(stderr, "register %d did not sign on\n", n);
            ::kill(serve, SIGKILL);
            return 1;
        }

    JournalWatch journal(table + ".journal");
    std::vector<long> typed(static_cast<std::size_t>(registers) + 1, 0);
    std::vector<long> booked(typed.size(), 0);
    long total = 0, typedTotal = 0;
    const long warmUp = std::min(1000L, bookings / 10);
    long startKb = -1, nextSample = warmUp, halfKb = -1, halfBookings = 0;
    auto start = Clock::now(), lastProgress = Clock::now();
    std::printf("%-10s %9s %9s %10s\n", "bookings", "rss_kB", "peak_kB", "seconds");
    while (total < bookings) {
        for (int n = 1; n <= registers && typedTotal < bookings; ++n) {
            const auto at = static_cast<std::size_t>(n);
            if (typed[at] != booked[at]) continue;
            shop.emulator->typeKeys(n, CodeOf(static_cast<int>((typedTotal * 7) % ArticleCount)) +
                                           "I");
            ++typed[at];
            ++typedTotal;
        }
        std::this_thread::sleep_for(1ms);
        const long before = total;
        journal.Read(booked);
        total = 0;
        for (long count : booked)
            total += count;
        if (total != before) lastProgress = Clock::now();
        if (Clock::now() - lastProgress > 60s) {
            std::fprintf(stderr, "no booking for a minute at %ld\n", total);
            break;
        }
        if (total >= nextSample) {
            const pid_t measured = Measured(serve);
            const long rss = StatusKb(measured, "VmRSS");
            if (startKb < 0) {
                startKb = rss;
                start = Clock::now();
            }
            if (halfKb < 0 && total >= bookings / 2) {
                halfKb = rss;
                halfBookings = total;
            }
            std::printf("%-10ld %9ld %9ld %10.1f\n", total, rss, StatusKb(measured, "VmHWM"),
                        std::chrono::duration<double>(Clock::now() - start).count());
            std::fflush(stdout);
            nextSample += std::max(100L, bookings / 10);
        }
    }
    const pid_t measured = Measured(serve);
    const long endKb = StatusKb(measured, "VmRSS");
    ::kill(serve, SIGTERM);
    int status = 0;
    ::waitpid(serve, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long measuredBookings = total - warmUp;
    std::printf("vemo serve, %d registers: %ld bookings after %ld of warm-up in %.0f s "
                "(%.0f a second)\n",
                registers, measuredBookings, warmUp, seconds, measuredBookings / seconds);
    std::printf("resident memory: %ld kB at the start, %ld kB at the end: %+.1f bytes a booking\n",
                startKb, endKb,
                measuredBookings > 0 ? (endKb - startKb) * 1024.0 / measuredBookings : 0.0);
    if (halfKb >= 0 && total > halfBookings)
        std::printf("over the second half (%ld to %ld): %+.1f bytes a booking\n", halfBookings,
                    total, (endKb - halfKb) * 1024.0 / static_cast<double>(total - halfBookings));
    return total >= bookings && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
