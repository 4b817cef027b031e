#include "engine/CommandDispatcher.h"

#include "common/CaptionIndex.h"
#include "common/OperatorInterface.h"
#include "engine/ReadRequests.h"
#include "engine/ReportJob.h"
#include "engine/StationState.h"
#include "engine/programming/ProgrammingJob.h"
#include "files/ConfigFileCommands.h"
#include "image/ControlRecords.h"
#include "image/EcrListText.h"

#include <utility>

CommandDispatcher::CommandDispatcher(Parts parts)
    : state_(parts.state), ui_(parts.ui), requests_(parts.requests),
      programming_(parts.programming), files_(parts.files), reports_(parts.reports),
      selectBaudRates_(std::move(parts.selectBaudRates)) {}

void CommandDispatcher::DispatchCommand() {
    if (const auto code = state_.commands.Take()) Execute(*code);
}

bool CommandDispatcher::Idle() const {
    return !state_.dumpActive && state_.requestList.Empty();
}

void CommandDispatcher::Execute(CommandCode code) {
    switch (code) {
    case Command::SelectPorts:
        selectBaudRates_();
        break;
    case Command::LoadConfFile:
        LoadConfFile();
        break;
    case Command::SaveConfFile:
        SaveConfFile();
        break;
    case Command::Abort:
        Abort(true);
        break;
    case Command::GetPlu:
    case Command::GetDepartments:
    case Command::GetCashiers:
    case Command::GetMessages:
    case Command::GetVatOptions:
    case Command::GetAllData:
    case Command::GetCurrencies:
        StartRead(code);
        break;
    case Command::TransferFailed:
        ShowTransferFailure();
        break;
    case Command::TotalSalesReport:
    case Command::PluSalesReport:
    case Command::DepartmentsReport:
    case Command::CashiersReport:
        if (!Idle()) {
            ui_.ShowInfo(state_.captions.Caption(CaptionIndex::ConnectionActive));
            break;
        }
        reports_.Execute(code);
        break;
    default:
        if (ReportJob::IsReportCommand(code))
            reports_.Execute(code);
        else // the Configure commands (4001-4012) and nothing else
            programming_.Execute(code);
        break;
    }
}

void CommandDispatcher::StartRead(CommandCode code) {
    if (!Idle()) {
        ui_.ShowInfo(state_.captions.Caption(CaptionIndex::ConnectionActive));
        return;
    }
    // The model was read from another register: its record sizes would cut
    // this one's data wrongly, and its model code would go into the file.
    // The register's own type read comes first; the read job starts the
    // read when it ends.
    const int ecr = requests_.ModelRegister();
    if (ecr != 0 && state_.onlineEcr[ecr] && state_.image.Model.SetFromTypeRead &&
        state_.modelFromEcr != 0 && state_.modelFromEcr != ecr) {
        if (requests_.RequestType(ecr)) state_.readAfterTypeRead = code;
        return;
    }
    requests_.RequestFor(code);
}

void CommandDispatcher::Abort(bool ask) {
    if (!state_.dumpActive && !state_.progActive) return;
    if (ask && !ui_.AskYesNo(state_.captions.Caption(CaptionIndex::AbortTransfer))) return;
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        EcrContext& context = state_.ecr[ecr];
        if (context.transferState != ReaderPhase::Idle)
            context.outMsg = AbortRecord(state_.image.Model.TotalKey);
        context.requestsSent = 0;
        context.requestsTotal = 0;
        context.blocksReceived = 0;
        // The answer to a request of the read aborted is no block of the
        // next read: counted in it, it came first and the next read's sums
        // were never cleared.
        context.requestSent = false;
        context.transferState = ReaderPhase::Idle;
        context.carry.Clear();
    }
    state_.requestList.Clear();
    state_.dumpActive = false;
    state_.automaticRead = false;
    state_.readAfterTypeRead = 0;
    state_.dumpSequence = 0;
    state_.commands.nextCommand = 0;
    state_.progress.Hide();
    state_.menus.SetTransferMenus(false);
    reports_.DropChain();
    // A Configure command waiting for a read is dropped with it.
    programming_.Abort();
}

void CommandDispatcher::ShowTransferFailure() {
    ui_.ShowInfo("Error on" +
                 EcrListText(state_.captions.Caption(CaptionIndex::EcrList), state_.failedEcr));
    state_.monitor.SetLine(MonitorLine::FailOn, "");
    state_.failedEcr.Fill(false);
    // A report whose read failed is not made.
    reports_.DropChain();
}

void CommandDispatcher::LoadConfFile() {
    if (files_.LoadConfigFile()) ++state_.imageRevision;
}

void CommandDispatcher::SaveConfFile() {
    if (files_.SaveConfigFile()) ++state_.imageRevision;
}
