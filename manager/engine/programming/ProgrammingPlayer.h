#pragma once

#include <functional>

class StationClock;
struct ProgrammingRun;
struct StationState;

// The programming job's share of a poll step: hands the next line of the
// file to every register taking part once each has sent the current one,
// shows the progress, and ends the run at the end of the file or when no
// register is left.
class ProgrammingPlayer {
  public:
    using FailRegister = std::function<void(int ecr)>;

    ProgrammingPlayer(StationState& state, ProgrammingRun& run, StationClock& clock, FailRegister fail)
        : state_(state), run_(run), clock_(clock), fail_(std::move(fail)) {}

    // Takes up the file the driver has just stored.
    void Begin();
    void Step();

  private:
    void DropSilentRegisters();
    void HandOutNextLine();
    void ShowProgress();
    void Complete();

    StationState& state_;
    ProgrammingRun& run_;
    StationClock& clock_;
    FailRegister fail_;
};
