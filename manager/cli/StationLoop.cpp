#include "cli/StationLoop.h"

#include "cli/Interrupt.h"
#include "cli/ListeningLink.h"
#include "cli/ProgressDisplay.h"
#include "engine/Station.h"

#include <algorithm>
#include <thread>

StationLoop::StationLoop(Station& station, const ListeningLink& link, ProgressDisplay& progress)
    : station_(station), link_(link), progress_(progress),
      nextTick_(Clock::now() + std::chrono::seconds(1)) {}

void StationLoop::Step() {
    station_.PollStep();
    // Taken before the dispatcher runs: showing "Error on" clears the flags.
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        if (station_.failedEcr()[ecr]) failed_[ecr] = true;
    station_.DispatchCommand();
    const auto now = Clock::now();
    if (now >= nextTick_) {
        station_.ShowTime();
        nextTick_ += std::chrono::seconds(1);
        // After a long step (the sign-on handshake waits inside one), the
        // tick goes on from now rather than firing the missed seconds at once.
        if (nextTick_ <= now) nextTick_ = now + std::chrono::seconds(1);
    }
    progress_.Update(station_);
}

bool StationLoop::RunUntil(const std::function<bool()>& done, Clock::time_point deadline) {
    while (true) {
        const auto started = Clock::now();
        Step();
        if (done()) return true;
        if (Interrupted()) return false;
        const auto now = Clock::now();
        if (now >= deadline) return false;
        if (!link_.LastReadDelivered())
            std::this_thread::sleep_until(std::min(started + StepInterval, deadline));
    }
}
