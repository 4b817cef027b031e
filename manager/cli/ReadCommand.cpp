/*
 * Runs a read from one register: it checks the named registers' ports, waits for them to come on
 * line, starts the read and waits for the transfer to finish. When an output file was named, it
 * saves the station's data under a name derived from it and reports an inventory file as well when
 * the image holds stock.
 */
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/DataFileName.h"
#include "cli/ExitCode.h"
#include "engine/Station.h"
#include "files/InventoryFile.h"

namespace {

// The lowest-numbered register ticked, checked from 1 up to EcrCount; 0 when none is ticked.
int OnlyRegister(const EcrFlags& registers) {
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        if (registers[ecr]) return ecr;
    return 0;
}

} // namespace

int RunRead(CliSession& session, const CliRequest& request) {
    Station& station = session.station();
    const int ecr = OnlyRegister(request.registers);
    if (auto failed = session.CheckPorts(request.registers)) return *failed;
    const std::chrono::seconds timeout(request.timeoutSeconds);
    if (auto failed = session.WaitOnLine(request.registers, timeout)) return *failed;

    // Clears the loop's failure list, so that only failures of this read remain in it.
    session.loop().ForgetFailures();
    // Get Data > KIND in the window: the read variant of the selection
    // dialog, the register ticked, OK.
    if (station.StartRead(request.command, ecr)) {
        session.Message("The read of " + request.kindWord + " did not start on ECR " +
                        std::to_string(ecr));
        return ExitCode::Failed;
    }
    // A part read is not worth a file.
    if (auto failed = session.FinishTransfer(timeout)) return *failed;
    if (request.outFile.empty()) return ExitCode::Success;

    const std::string name = DataFileName(request.outFile);
    // Taken before the save; it decides whether the inventory file is reported too.
    const bool withStock = station.image().StockPresent;
    if (auto failed = session.SaveDataFile(name)) return *failed;
    session.Result("Saved " + name);
    if (withStock) session.Result("Saved " + InventoryFileName(name));
    return ExitCode::Success;
}
