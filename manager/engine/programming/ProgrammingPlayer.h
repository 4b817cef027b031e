#pragma once

#include <functional>

class StationClock;
struct ProgrammingRun;
struct StationState;

// The programming job's share of a poll step: gives every register taking
// part its next line of the file as soon as it has sent the last one, shows
// the progress, and ends the run once every register has sent the whole
// file or none is left.
class ProgrammingPlayer {
  public:
    using FailRegister = std::function<void(int ecr)>;

    ProgrammingPlayer(StationState& state, ProgrammingRun& run, StationClock& clock,
                      FailRegister fail)
        : state_(state), run_(run), clock_(clock), fail_(std::move(fail)) {}

    // Takes up the file the driver has just stored.
    void Begin();
    void Step();

  private:
    void DropSilentRegisters();
    void ForgetDroppedRegisters();
    // False once the register has sent the whole file.
    bool GiveNextLine(int ecr);
    void ShowProgress();
    void Complete();

    StationState& state_;
    ProgrammingRun& run_;
    StationClock& clock_;
    FailRegister fail_;
};
