#pragma once

#include "image/EcrFlags.h"

#include <chrono>
#include <functional>

class ListeningLink;
class ProgressDisplay;
class Station;

// The window's two timers without a window: the poll step every 5 ms (at
// once again while messages keep coming, as the window's idle hook does),
// sleeping in between, and the one-second tick.
class StationLoop {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds StepInterval{5};

    StationLoop(Station& station, const ListeningLink& link, ProgressDisplay& progress);

    // One turn: the poll step, then the pending command, the tick when a
    // second has passed, and the progress display.
    void Step();
    // Turns until done() holds (true), or the deadline passes or Ctrl-C is
    // pressed (false).
    bool RunUntil(const std::function<bool()>& done, Clock::time_point deadline);

    // Registers that failed a transfer since the last ForgetFailures. The
    // engine clears its own flags when it shows "Error on"; these stay.
    const EcrFlags& Failed() const { return failed_; }
    void ForgetFailures() { failed_.Fill(false); }

  private:
    Station& station_;
    const ListeningLink& link_;
    ProgressDisplay& progress_;
    EcrFlags failed_;
    Clock::time_point nextTick_;
};
