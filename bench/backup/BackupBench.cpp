// A backup of a large history taken by the running station while a register
// scans: `vemo serve` on an emulated register (pseudo-terminal, unthrottled,
// so that a scan's round trip is the station's own time), a year's history
// in its data folder (made by vemo_history_bench, or a file given), and
// `vemo backup --to` asked meanwhile. Prints the backup's wall time, the
// station's memory (resident before, peak after: VmHWM), the scans'
// round trips as the register sees them (the protocol's own turns
// included) and the station's answers as its capture of the line times them
// (a register's chunk read to the station's reply written), before and
// while the backup is written (p50, p99, max), and the machine's load.
//
//   vemo_backup_bench [--days N] [--history FILE]
//
// --days N     a history of N days made by vemo_history_bench (365: a year,
//              about 1.8 GB; 30 by default)
// --history F  that history file instead (copied into the data folder)
//
// Targets: the station's memory under 64 MB whatever the history's size;
// scans answered within 5 ms p99 while the backup runs.
#include "DbfBuilder.h"
#include "EmulatedShop.h"
#include "ShopRegister.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using vemo::sim::RegisterStatus;

const char* const Codes[] = {"12345", "23456", "34567"};

// A program started with its output into a file.
pid_t Start(const std::vector<std::string>& args, const std::string& output) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

int Finish(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "VmRSS" or "VmHWM" of a process, in kB.
long Memory(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field) + 1);
    return -1;
}

std::string Load() {
    std::ifstream in("/proc/loadavg");
    std::string text;
    std::getline(in, text);
    return text;
}

// One scan: the code and the item key typed, until the register has the
// station's answer and waits for nothing. The round trip in milliseconds,
// or a negative number when no answer came.
double Scan(vemo::sim::RegisterEmulator& emulator, int sale) {
    int before = 0;
    emulator.waitUntil(
        1,
        [&](const RegisterStatus& s) {
            before = s.readySent;
            return true;
        },
        0ms);
    const auto start = Clock::now();
    emulator.typeKeys(1, std::string(Codes[sale % 3]) + "I");
    const bool answered = emulator.waitUntil(
        1, [&](const RegisterStatus& s) { return s.idle && s.readySent > before; }, 10s);
    if (!answered) return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The station's own answers, from its capture of the line (each chunk with
// its time, channel and direction): for each chunk the station sent right
// after one the register sent, the time between the two. Only the lines
// between the byte offsets from and to of the file.
std::vector<double> StationAnswers(const std::string& capture, std::uintmax_t from,
                                   std::uintmax_t to) {
    std::ifstream in(capture);
    std::vector<double> answers;
    std::map<int, std::pair<char, double>> last; // channel: direction, time
    std::uintmax_t at = 0;
    for (std::string line; std::getline(in, line); at += line.size() + 1) {
        double seconds = 0;
        int channel = 0;
        char direction = 0;
        if (line.empty() || line[0] == '#' ||
            std::sscanf(line.c_str(), "%lf %d %c", &seconds, &channel, &direction) != 3 ||
            (direction != 'R' && direction != 'S'))
            continue;
        const auto before = last.find(channel);
        if (direction == 'S' && before != last.end() && before->second.first == 'R' && at >= from &&
            at < to)
            answers.push_back(1000 * (seconds - before->second.second));
        last[channel] = {direction, seconds};
    }
    return answers;
}

void Percentiles(const char* what, std::vector<double> times) {
    if (times.empty()) {
        std::printf("%-36s none\n", what);
        return;
    }
    std::sort(times.begin(), times.end());
    std::printf("%-36s p50 %7.3f ms   p99 %7.3f ms   max %8.3f ms   (%zu)\n", what,
                times[times.size() / 2], times[times.size() * 99 / 100], times.back(),
                times.size());
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int days = 30;
    std::string history;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help" || word == "-h") {
            std::printf("usage: vemo_backup_bench [--days N] [--history FILE]\n");
            return 0;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "vemo_backup_bench: %s needs a value\n", word.c_str());
            return 2;
        }
        if (word == "--days") {
            days = std::atoi(argv[++i]);
        } else if (word == "--history") {
            history = argv[++i];
        } else {
            std::fprintf(stderr, "vemo_backup_bench: unknown option %s\n", word.c_str());
            return 2;
        }
    }
    std::printf("machine: %u cores, load %s\n", std::thread::hardware_concurrency(),
                Load().c_str());

    EmulatedShop shop;
    vemo::sim::EmulatedRegister::Timing timing;
    timing.keepAlive = 500ms;
    const TempFolder& folder = shop.folder;
    if (std::getenv("VEMO_BENCH_KEEP")) std::printf("data folder: %s\n", folder.Path().c_str());
    folder.Write("articles.dbf",
                 BuildArticleDbf({{.code = Codes[0], .name = "MILK", .price = "150"},
                                  {.code = Codes[1], .name = "BREAD", .price = "220"},
                                  {.code = Codes[2], .name = "EGGS", .price = "310"}}));
    folder.Write("Default.txt", "RevX 9 0 255 0 0 05 1 1 99 2000 24 5 20 0 0\r\n" + folder.Dir() +
                                    "\r\narticles.dbf\r\n");
    // A backup of the day already there: the station's own at start would
    // otherwise run before the one measured.
    folder.Write(
        "backups/vemo-backup-" +
            [] {
                const std::time_t now = std::time(nullptr);
                std::tm local{};
                ::localtime_r(&now, &local);
                char stamp[32];
                std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
                return std::string(stamp);
            }() +
            ".tar",
        "");

    const std::string historyPath = folder.File("history.sqlite");
    const auto made = Clock::now();
    if (!history.empty()) {
        fs::copy_file(history, historyPath);
    } else {
        const std::string maker = (fs::path(argv[0]).parent_path() / "vemo_history_bench").string();
        const pid_t pid = Start({maker, "--days", std::to_string(days), "--keep", historyPath},
                                folder.File("history-bench.txt"));
        if (Finish(pid) != 0) {
            std::fprintf(stderr, "vemo_backup_bench: %s failed:\n%s\n", maker.c_str(),
                         folder.Read("history-bench.txt").c_str());
            return 1;
        }
    }
    std::printf("history: %.0f MB (%s in %.0f s)\n", fs::file_size(historyPath) / 1e6,
                history.empty()
                    ? ("made by vemo_history_bench --days " + std::to_string(days)).c_str()
                    : history.c_str(),
                std::chrono::duration<double>(Clock::now() - made).count());

    // The register comes on once the history is there: started before the
    // copy of a large history, its pseudo-terminal was not found at the
    // station's first try.
    shop.StartEmulator(EmulatedShop::SignOnAtPowerUp({ShopRegister("TILL ONE", 0, 100)}), timing);
    // The register's pseudo-terminal, there before the station opens it: a
    // port opened only on a later try is not in the station's capture.
    {
        std::istringstream ports(folder.Read("Ports.txt"));
        std::string speed, device;
        ports >> speed >> device;
        const auto deadline = Clock::now() + 10s;
        while (!device.empty() && !fs::exists(device) && Clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
    }
    const pid_t serve = Start(
        {VEMO_BINARY, "--data", folder.Path(), "--capture", folder.File("serve.cap"), "serve"},
        folder.File("serve.txt"));
    if (!shop.emulator->waitUntil(
            1, [](const RegisterStatus& s) { return s.signedOn && s.idle; }, 60s)) {
        std::fprintf(stderr, "vemo_backup_bench: the register did not sign on:\n%s\n",
                     folder.Read("serve.txt").c_str());
        ::kill(serve, SIGTERM);
        Finish(serve);
        return 1;
    }
    int sale = 0;
    std::vector<double> before, during;
    for (int i = 0; i < 500; ++i, ++sale)
        if (const double ms = Scan(*shop.emulator, sale); ms >= 0) before.push_back(ms);
    const long residentBefore = Memory(serve, "VmRSS:");
    const long peakBefore = Memory(serve, "VmHWM:");

    std::printf("load before the backup: %s\n", Load().c_str());
    const std::string capture = folder.File("serve.cap");
    const std::uintmax_t captureBefore = fs::file_size(capture);
    const auto asked = Clock::now();
    const pid_t backup =
        Start({VEMO_BINARY, "--data", folder.Path(), "backup", "--to", folder.File("out")},
              folder.File("backup.txt"));
    int backupExit = -1;
    long residentMost = residentBefore;
    std::string loadDuring;
    while (true) {
        int status = 0;
        if (::waitpid(backup, &status, WNOHANG) == backup) {
            backupExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (const double ms = Scan(*shop.emulator, sale++); ms >= 0) during.push_back(ms);
        if (sale % 20 == 0) residentMost = std::max(residentMost, Memory(serve, "VmRSS:"));
        std::this_thread::sleep_for(2ms);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - asked).count();
    loadDuring = Load();
    const long peak = Memory(serve, "VmHWM:");
    const std::uintmax_t captureDuring = fs::file_size(capture);
    ::kill(serve, SIGTERM);
    Finish(serve);

    std::uintmax_t archiveSize = 0;
    for (const auto& entry : fs::directory_iterator(folder.File("out")))
        if (entry.path().extension() == ".tar") archiveSize = entry.file_size();
    std::printf("backup: exit %d, %.1f s wall (asked of the running station, answered), "
                "archive %.0f MB\n",
                backupExit, wall, archiveSize / 1e6);
    if (backupExit != 0) std::printf("%s", folder.Read("backup.txt").c_str());
    std::printf("station memory: resident %.1f MB before, peak (VmHWM) %.1f MB before and "
                "%.1f MB after the backup, most resident seen during it %.1f MB "
                "(target: under 64 MB)\n",
                residentBefore / 1024.0, peakBefore / 1024.0, peak / 1024.0, residentMost / 1024.0);
    Percentiles("scan round trip before", before);
    Percentiles("scan round trip during the backup", during);
    std::printf("capture of the line: %ju bytes before the backup, %ju at its end\n", captureBefore,
                captureDuring);
    Percentiles("station's answers before", StationAnswers(capture, 0, captureBefore));
    Percentiles("station's answers during the backup",
                StationAnswers(capture, captureBefore, captureDuring));
    std::printf("(target: p99 within 5 ms during the backup)\n");
    std::printf("load at the backup's end: %s\n", loadDuring.c_str());
    if (std::getenv("VEMO_BENCH_KEEP"))
        std::printf("--- vemo serve said:\n%s--- vemo backup said:\n%s",
                    folder.Read("serve.txt").c_str(), folder.Read("backup.txt").c_str());
    return backupExit == 0 ? 0 : 1;
}
