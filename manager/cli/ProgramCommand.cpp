#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/DataFileName.h"
#include "cli/ExitCode.h"
#include "engine/Station.h"
#include "engine/programming/ConfigureCommands.h"
#include "engine/programming/ProgrammingJob.h"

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
    // Configure > MODE in the window: the check-box variant of the selection
    // dialog with the named registers ticked and the others not, the
    // password (and the service code where the dialog asks for it) typed, OK.
    const auto refused = station.StartProgramming(
        request.command, request.registers, request.password.value_or("0"), request.serviceCode);
    if (session.Declined() != declined) {
        session.Message("Nothing programmed");
        return ExitCode::Failed;
    }
    if (refused) {
        session.Message("The programming of " + request.kindWord + " did not start");
        return ExitCode::Failed;
    }
    if (auto failed = session.FinishTransfer(timeout)) return *failed;
    return ExitCode::Success;
}
