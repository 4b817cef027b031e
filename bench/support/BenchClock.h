#pragma once

// The clocks the benchmarks read: wall time, and the CPU time of the
// calling thread alone (the emulator's threads do not count against the
// station).
#include <chrono>
#include <ctime>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

inline double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

} // namespace bench
