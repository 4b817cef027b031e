#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/DataFileName.h"
#include "cli/ExitCode.h"
#include "engine/Station.h"
#include "engine/programming/ConfigureCommands.h"
#include "engine/programming/ProgrammingJob.h"

namespace {

// Configure > MODE in the window: the check-box variant of the selection
// dialog with the named registers ticked and the others not, the password
// (and the service code where the dialog asks for it) typed, OK.
void ChooseTargets(Station& station, const CliRequest& request) {
    station.ChooseTargetsForWrite(request.command);
    TargetSelection& selection = station.selection();
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        selection.SetTicked(ecr, request.registers[ecr]);
    selection.EnterPassword(request.password.value_or("0"));
    if (selection.ServiceCodeShown() && request.serviceCode)
        selection.EnterService(*request.serviceCode);
    station.ConfirmSelection();
}

bool Started(const Station& station) {
    return station.ProgActive() || station.DumpActive() ||
           station.programming().run().wait != ProgrammingRun::Wait::None;
}

} // namespace

int RunProgram(CliSession& session, const CliRequest& request) {
    Station& station = session.station();
    if (auto failed = session.CheckPorts(request.registers)) return *failed;
    const std::chrono::seconds timeout(request.timeoutSeconds);
    if (auto failed = session.WaitOnLine(request.registers, timeout)) return *failed;
    // Loaded once the registers are on line, as an operator does: a register
    // that signs on afterwards sets the model anew from its identification
    // and type read, under the data just loaded.
    if (auto failed = session.LoadDataFile(DataFileName(request.inFile))) return *failed;

    session.loop().ForgetFailures();
    const int declined = session.Declined();
    ChooseTargets(station, request);
    // Dispatched at once, before another register's sign-on could start a
    // type read in a further poll step.
    station.DispatchCommand();
    if (session.Declined() != declined) {
        session.Message("Nothing programmed");
        return ExitCode::Failed;
    }
    if (!Started(station)) {
        session.Message("The programming of " + request.kindWord + " did not start");
        return ExitCode::Failed;
    }
    if (auto failed = session.FinishTransfer(timeout)) return *failed;
    return ExitCode::Success;
}
