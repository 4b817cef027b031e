// Figures of the link library over pseudo-terminals:
//  - CPU used while a caller blocks in EcrRead on a frame whose bytes come
//    every 700 ms (the library must sleep, not spin);
//  - CPU used while eight idle channels are polled every 5 ms, as the
//    station's timer does;
//  - receive throughput of a 64 KiB binary block taken in 193-byte pieces.
#include "BenchClock.h"
#include "PtyRegister.h"
#include "VemoInterf.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using bench::Clock;
using bench::Seconds;
using bench::ThreadCpuSeconds;

namespace {

int Read(int flags, int32_t channel, std::string* text) {
    char buffer[193];
    int32_t f = flags;
    int32_t ch = channel;
    int32_t length = sizeof buffer;
    EcrRead(&f, &ch, &length, buffer);
    if (text && f != 2) text->assign(buffer, static_cast<size_t>(length));
    return f;
}

void SlowFrame() {
    PtyRegister reg;
    int32_t ch = 1;
    EcrOpen(reg.Path().c_str(), &ch, 9600);
    const std::string frame = "SLOW12\r";
    std::thread sender([&] {
        for (char c : frame) {
            std::this_thread::sleep_for(700ms);
            reg.Send(std::string(1, c));
        }
    });
    double cpu0 = ThreadCpuSeconds();
    auto t0 = Clock::now();
    std::string text;
    int result = Read(0, 1, &text);
    double wall = Seconds(Clock::now() - t0);
    double cpu = ThreadCpuSeconds() - cpu0;
    sender.join();
    EcrClose(0);
    std::printf("blocked read of a slow frame: result %d \"%s\", wall %.2f s, cpu %.4f s = %.3f %% "
                "of a core\n",
                result, text.c_str(), wall, cpu, 100.0 * cpu / wall);
}

// Eight open ports without traffic, read every 5 ms as the station's timer
// does. The CPU of the reads alone is summed call by call, so the timer
// loop's own cost (which is the caller's, not the library's) stays out.
void IdlePolling() {
    std::vector<std::unique_ptr<PtyRegister>> regs;
    for (int n = 1; n <= 8; ++n) {
        regs.push_back(std::make_unique<PtyRegister>());
        int32_t ch = n;
        EcrOpen(regs.back()->Path().c_str(), &ch, 9600);
    }
    double cpu0 = ThreadCpuSeconds();
    double inLibrary = 0;
    auto t0 = Clock::now();
    auto next = t0;
    long calls = 0;
    while (Clock::now() - t0 < 10s) {
        double before = ThreadCpuSeconds();
        Read(ECR_READ_NOWAIT | ECR_READ_EMPTY_MESSAGE, 0, nullptr);
        inLibrary += ThreadCpuSeconds() - before;
        ++calls;
        next += 5ms;
        std::this_thread::sleep_until(next);
    }
    double wall = Seconds(Clock::now() - t0);
    double cpu = ThreadCpuSeconds() - cpu0;
    EcrClose(0);
    std::printf("8 idle channels polled every 5 ms: %ld calls in %.2f s; inside EcrRead %.4f s = "
                "%.3f %% of a core "
                "(%.1f us a call); the whole loop with its sleeps %.3f %%\n",
                calls, wall, inLibrary, 100.0 * inLibrary / wall,
                1e6 * inLibrary / static_cast<double>(calls), 100.0 * cpu / wall);
}

void Throughput() {
    PtyRegister reg;
    int32_t ch = 1;
    EcrOpen(reg.Path().c_str(), &ch, 38400);
    std::string block(65536, '\0');
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 13);
    const std::string frame = std::string("|\x00\x00", 3) + block;
    const int rounds = 50;
    double best = 1e9;
    double total = 0;
    for (int r = 0; r < rounds; ++r) {
        std::thread sender([&] { reg.Send(frame); });
        auto t0 = Clock::now();
        size_t got = 0;
        std::string piece;
        int result;
        do {
            result = Read(0, 1, &piece);
            got += piece.size() - 1;
        } while (result == 9);
        double s = Seconds(Clock::now() - t0);
        sender.join();
        if (result != 0 || got != block.size()) {
            std::printf("throughput: block broken (result %d, %zu bytes)\n", result, got);
            return;
        }
        best = std::min(best, s);
        total += s;
    }
    EcrClose(0);
    std::printf(
        "64 KiB block in 193-byte pieces over a pty: best %.2f MB/s, mean %.2f MB/s (%d rounds)\n",
        65536 / best / 1e6, 65536 * rounds / total / 1e6, rounds);
}

} // namespace

int main() {
    SlowFrame();
    IdlePolling();
    Throughput();
    return 0;
}
