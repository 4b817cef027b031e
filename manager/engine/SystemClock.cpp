/*
 * Supplies the station's time: a monotonic point for measuring intervals, and the local date and
 * time as one text, joined by three spaces.
 */
#include "engine/SystemClock.h"

#include <ctime>

StationClock::TimePoint SystemClock::Now() const {
    return std::chrono::steady_clock::now();
}

std::string SystemClock::DateTimeText() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[64];
    char time[64];
    std::strftime(date, sizeof date, "%x", &local);
    std::strftime(time, sizeof time, "%X", &local);
    return std::string(date) + "   " + time;
}
