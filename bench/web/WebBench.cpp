// The owner's pages under load: `vemo web` (the program, as it runs) over a
// history of DAYS days up to today of a busy shop (8 registers, a closing
// each a day, 2,000 bookings a register a day), or over a data folder given
// with --data (history.sqlite made by vemo_history_bench --keep, say). Each
// page is asked by 1 client in a row, then by 20 clients at once; prints
// p50 and p99 of each, and the server's resident memory at rest before and
// after.
//
//   vemo_web_bench [--days N] [--data DIR] [--requests N]
#include "BenchClock.h"
#include "history/HistoryStore.h"
#include "web/WebPassword.h"

#include <httplib.h>

#include <mutex>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// With 2,000 bookings each, a day has 16,000 bookings. Closing also writes one figure for each
// register.
constexpr int Registers = 8;
constexpr int BookingsPerRegister = 2000;
// Stored in the data folder before the server starts, then posted to /login.
constexpr const char* Password = "bench password";

// Gives the local calendar date as YYYY-MM-DD. It prefixes the journal lines and makes the
// articles page's from= value.
std::string Date(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Makes one Totals report per day, with the net and the cash of register n at 2,000,000 + n. Its
// text is 3,000 bytes plus CRLF, so every archived closing has a body of the same size.
ArchivedReport Closing(std::time_t when) {
    ArchivedReport report;
    report.Kind = ReportKind::Totals;
    report.Time = when;
    for (int ecr = 1; ecr <= Registers; ++ecr) {
        EcrFigures figures;
        figures.Ecr = ecr;
        figures.Name = "ECR" + std::to_string(ecr);
        SalesTotals totals;
        totals.NetTotal = 2000000 + ecr;
        totals.CashAmount = totals.NetTotal;
        figures.Totals = totals;
        report.Registers.push_back(std::move(figures));
    }
    report.Text = std::string(3000, 'x') + "\r\n";
    return report;
}

// A day of bookings from 8:00 to 21:00, the best sellers most.
std::string DayJournal(const std::string& date, std::mt19937& random) {
    // The weights are 1/(1+i), so article 1 is drawn twice as often as article 2 and ten times as
    // often as article 10.
    std::discrete_distribution<int> pick = [] {
        std::vector<double> weights(3500);
        for (std::size_t i = 0; i < weights.size(); ++i)
            weights[i] = 1.0 / static_cast<double>(1 + i);
        return std::discrete_distribution<int>(weights.begin(), weights.end());
    }();
    std::string journal;
    char line[256];
    for (int i = 0; i < Registers * BookingsPerRegister; ++i) {
        const int article = pick(random) + 1;
        const int price = 100 + article % 900;
        // 46,800 / 16,000 truncates to 2, so consecutive bookings are 2 seconds apart.
        const int second = i * (13 * 3600 / (Registers * BookingsPerRegister));
        // Every 97th booking is a void. Registers cycle from 1 to 8, and the code is 8000000000000
        // plus the article number.
        std::snprintf(line, sizeof line,
                      "%sT%02d:%02d:%02d %s register=%d qty=1 price=%d amount=%d record=%d "
                      "code=%lld sold_qty=1.000 stock_qty=-1.000 sold_amt=%d\n",
                      date.c_str(), 8 + second / 3600, second / 60 % 60, second % 60,
                      i % 97 == 0 ? "void" : "sale", 1 + i % Registers, price, price, article,
                      8000000000000LL + article, price);
        journal += line;
    }
    return journal;
}

// Works from the oldest day to today, rewriting articles.journal and importing it for each day.
// The fixed seed gives the same history on every run. Every day except today also gets a closing
// one hour before that day's time.
bool Generate(const std::string& folder, int days) {
    auto opened = HistoryStore::Open(folder + "history.sqlite", HistoryStore::Mode::Write, "bench");
    if (auto* error = std::get_if<FileError>(&opened)) {
        std::fprintf(stderr, "%s\n", error->Describe().c_str());
        return false;
    }
    auto& store = *std::get<std::unique_ptr<HistoryStore>>(opened);
    std::mt19937 random(2026);
    const std::time_t now = std::time(nullptr);
    for (int day = days - 1; day >= 0; --day) {
        const std::time_t when = now - static_cast<std::time_t>(day) * 86400;
        std::ofstream(folder + "articles.journal", std::ios::trunc)
            << DayJournal(Date(when), random);
        store.ImportJournal(folder + "articles.journal", nullptr, 2);
        if (day > 0) store.ArchiveClosing(Closing(when - 3600));
    }
    store.Checkpoint();
    return true;
}

// Returns the kB figure after "VmRSS:" in /proc/<pid>/status, or -1 when that line is not found.
long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// P50 and P99 are in milliseconds. Failed counts requests that got no answer or a status other
// than 200.
struct Figures {
    double P50 = 0, P99 = 0;
    int Failed = 0;
};

// Each client thread has its own connection and makes `requests` gets, so there are clients ×
// requests samples. The before hook runs outside the timed span. With 20 × 40 = 800 samples, P99
// is sample 792. With 1 × 40 it is sample 39, the worst.
Figures Measure(int port, const std::string& cookie, const std::string& url, int clients,
                int requests, const std::function<void()>& before = nullptr) {
    std::vector<double> times;
    std::mutex mutex;
    int failed = 0;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(30);
            for (int r = 0; r < requests; ++r) {
                if (before) before();
                const auto start = bench::Clock::now();
                auto result = client.Get(url.c_str(), {{"Cookie", cookie}});
                const double took = bench::Seconds(bench::Clock::now() - start);
                // The lock guards both the failed count and the shared times vector.
                std::lock_guard lock(mutex);
                if (!result || result->status != 200) ++failed;
                times.push_back(took);
            }
        });
    for (auto& thread : threads)
        thread.join();
    std::sort(times.begin(), times.end());
    Figures figures;
    figures.P50 = 1000 * times[times.size() / 2];
    figures.P99 = 1000 * times[std::min(times.size() - 1, times.size() * 99 / 100)];
    figures.Failed = failed;
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    int days = 28, requests = 40;
    std::string data;
    // Options are read in pairs, so a trailing option without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--days") == 0) days = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--data") == 0) data = argv[i + 1];
        if (std::strcmp(argv[i], "--requests") == 0) requests = std::atoi(argv[i + 1]);
    }
    const bool generated = data.empty();
    // The generated folder is named after the process id and is the only folder removed at the
    // end.
    if (generated) {
        data = (std::filesystem::temp_directory_path() /
                ("vemo-web-bench-" + std::to_string(::getpid())))
                   .string();
        std::filesystem::create_directories(data);
    }
    // Every path below is built as data plus a file name.
    if (data.back() != '/') data += '/';
    if (generated) {
        const auto start = bench::Clock::now();
        if (!Generate(data, days)) return 1;
        std::printf("generated %d days (%d bookings) in %.1f s; history.sqlite %.0f MB\n", days,
                    days * Registers * BookingsPerRegister,
                    bench::Seconds(bench::Clock::now() - start),
                    static_cast<double>(std::filesystem::file_size(data + "history.sqlite")) / 1e6);
    }
    // A non-empty result is a message explaining why the password could not be stored.
    if (auto problem = WebPassword::Store(data, Password)) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return 1;
    }

    int pipe[2];
    if (::pipe(pipe) != 0) return 1;
    // The child's stdout goes into the pipe. Port 0 leaves the choice of port to the server.
    const pid_t server = ::fork();
    if (server == 0) {
        ::dup2(pipe[1], 1);
        ::execl(VEMO_BINARY, VEMO_BINARY, "--data", data.c_str(), "web", "--port", "0", nullptr);
        ::_exit(127);
    }
    ::close(pipe[1]);
    char said[256] = {};
    // A single read is made, and the port is the number after the last colon in it. For example,
    // text ending in ":40123" gives 40123.
    const ssize_t got = ::read(pipe[0], said, sizeof said - 1);
    const char* colon = got > 0 ? std::strrchr(said, ':') : nullptr;
    const int port = colon ? std::atoi(colon + 1) : 0;
    if (port <= 0) {
        std::fprintf(stderr, "vemo web did not start: %s\n", said);
        return 1;
    }
    // A short pause comes before the at-rest memory reading.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::printf("vemo web at rest: %ld kB resident\n", ResidentKb(server));

    httplib::Client login("127.0.0.1", port);
    // Only a 303 counts as a login. The cookie keeps only the part before the first ';', so
    // "id=abc; HttpOnly" becomes "id=abc".
    auto answer = login.Post("/login", httplib::Params{{"password", Password}});
    if (!answer || answer->status != 303) {
        std::fprintf(stderr, "login failed\n");
        ::kill(server, SIGTERM);
        return 1;
    }
    std::string cookie = answer->get_header_value("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));
    // This is 365 days back, so with the default of 28 days the query covers the whole history.
    const std::string yearAgo = Date(std::time(nullptr) - 365 * 86400);
    const std::vector<std::string> urls = {
        "/today",
        "/today/mark",
        "/closings",
        "/closings/text?ecr=1&n=1",
        "/closings/pdf?ecr=1&n=1",
        "/articles",
        "/articles?from=" + yearAgo + "&top=50",
        "/station",
    };
    std::printf("%-34s %10s %10s %10s %10s\n", "page", "1: p50 ms", "p99 ms", "20: p50 ms",
                "p99 ms");
    // Each page is measured first with one client and then with 20 clients.
    for (const std::string& url : urls) {
        const Figures one = Measure(port, cookie, url, 1, requests);
        const Figures twenty = Measure(port, cookie, url, 20, requests);
        std::printf("%-34s %10.1f %10.1f %10.1f %10.1f%s\n", url.c_str(), one.P50, one.P99,
                    twenty.P50, twenty.P99, one.Failed + twenty.Failed ? "  (some failed)" : "");
    }
    // While the shop sells: a booking between any two requests, so that
    // no answer kept before holds (what one viewer of Today costs at most).
    auto opened = HistoryStore::Open(data + "history.sqlite", HistoryStore::Mode::Write, "bench");
    // The store is opened for writing while the server is running. If it cannot be opened, this
    // phase is skipped without a message.
    if (auto* store = std::get_if<std::unique_ptr<HistoryStore>>(&opened)) {
        int booked = 0;
        const std::string journal = data + "selling.journal";
        const auto book = [&] {
            // Each booking appends a sale at 20:59:10 to 20:59:59 of today and imports the journal
            // at once.
            std::ofstream(journal, std::ios::app)
                << Date(std::time(nullptr)) << "T20:59:" << (10 + booked++ % 50)
                << " sale register=1 qty=1 price=150 amount=150 record=1 code=8000000000001 "
                   "sold_qty=1.000 stock_qty=-1.000 sold_amt=150\n";
            (*store)->ImportJournal(journal, nullptr, 2);
        };
        for (const char* url : {"/today", "/today/mark", "/articles"}) {
            const Figures selling = Measure(port, cookie, url, 1, requests, book);
            std::printf("%-34s %10.1f %10.1f  (a booking before each request)\n", url, selling.P50,
                        selling.P99);
        }
    }
    // The server gets 3 seconds to settle before the second memory reading.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::printf("vemo web at rest after the load: %ld kB resident\n", ResidentKb(server));
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    // A folder given with --data is kept, along with the password and selling.journal written into
    // it.
    if (generated) std::filesystem::remove_all(data);
    return 0;
}
