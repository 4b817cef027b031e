#pragma once

#include "image/programming/BuildProgrammingFile.h"
#include "image/programming/ProgrammingMode.h"

#include <vector>

class OperatorInterface;
class ProgrammingPlayer;
class ReadRequests;
struct ProgrammingRun;
struct StationState;

// `ProgramRegisters`: reads the type of the first target register, reads
// its PLUs back when only the differences are to go, writes "prog1.out" and
// starts the player. Its waits are states of the run that the poll step
// resumes, so the window stays live and Abort reaches them.
class ProgrammingDriver {
  public:
    ProgrammingDriver(StationState& state, ProgrammingRun& run, OperatorInterface& ui,
                      ReadRequests& requests, ProgrammingPlayer& player)
        : state_(state), run_(run), ui_(ui), requests_(requests), player_(player) {}

    // A Configure command (4001-4009, 4012).
    void ProgramRegisters(ProgrammingMode mode);
    // `ProgramSinglePlu`: command 4011.
    void ProgramSinglePlu(int plu);
    // The poll step: takes up a wait that is over.
    void Resume();
    // The operator's Abort: whatever the driver waited for is dropped.
    void Abort();
    bool Waiting() const;

  private:
    std::vector<int> IdleTargets() const;
    bool EngineIdle() const;
    void StartTypeRead();
    void AfterTypeRead();
    void AfterVerification();
    void Start(ProgrammingMode mode, PluProgramming plus);
    void Play(const ProgrammingFile& file, bool opensWithUncountedLine);
    void ClaimTargets(const std::vector<int>& targets);
    void ReleaseTargets();
    // Nothing is sent after all: the menus follow what still runs.
    void GiveUp();
    void Refuse();

    StationState& state_;
    ProgrammingRun& run_;
    OperatorInterface& ui_;
    ReadRequests& requests_;
    ProgrammingPlayer& player_;
};
