#pragma once

#include "engine/CommandCode.h"
#include "engine/programming/ProgrammingDriver.h"
#include "engine/programming/ProgrammingPlayer.h"
#include "engine/programming/ProgrammingRun.h"

class OperatorInterface;
class ReadRequests;
class StationClock;
struct StationState;

// Programming the registers from the image: the Configure menu items, the
// commands they lead to, and the run they start, driven by the poll step.
class ProgrammingJob {
  public:
    ProgrammingJob(StationState& state, OperatorInterface& ui, StationClock& clock,
                   ReadRequests& requests, ProgrammingPlayer::FailRegister failRegister);

    // A Configure menu item (4001-4009, 4012): remembers the command, opens
    // the selection dialog's check-box variant with the password field (and
    // the service-code field for "Header" and "All Data"), and warns that
    // the registers must have been zeroed. OK then queues the command.
    void ChooseTargetsForWrite(CommandCode code);
    // A click on a PLU number in the PLU editor: sends that PLU to the
    // registers already chosen, or asks for them first.
    void SendPlu(int plu);

    // The dispatcher's share: 4001-4012. False for other codes.
    bool Execute(CommandCode code);
    // The poll step's share.
    void Step();
    // The operator's Abort, after the engine has stopped every register.
    void Abort();

    const ProgrammingRun& run() const { return run_; }
    ProgrammingRun& run() { return run_; }

  private:
    // Header and VAT rates may write the fiscal memory: the operator says so.
    bool FiscalConfirmed();

    StationState& state_;
    OperatorInterface& ui_;
    ProgrammingRun run_;
    ProgrammingPlayer player_;
    ProgrammingDriver driver_;
};
