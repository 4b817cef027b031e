#include "engine/CommandDispatcher.h"

#include "engine/CaptionIndex.h"
#include "engine/EcrListText.h"
#include "engine/OperatorInterface.h"
#include "engine/ReadRequests.h"
#include "engine/Station.h"
#include "engine/StationState.h"
#include "engine/programming/ProgrammingJob.h"
#include "files/ConfigFileCommands.h"
#include "image/ControlRecords.h"

CommandDispatcher::CommandDispatcher(Station& station, StationState& state, OperatorInterface& ui,
                                     ReadRequests& requests)
    : station_(station), state_(state), ui_(ui), requests_(requests),
      files_(std::make_unique<ConfigFileCommands>(state.image, state.defaults, state.captions, ui)) {}

CommandDispatcher::~CommandDispatcher() = default;

void CommandDispatcher::DispatchCommand() {
    if (const auto code = state_.commands.Take())
        Execute(*code);
}

bool CommandDispatcher::Idle() const {
    return !state_.dumpActive && state_.requestList.Empty();
}

void CommandDispatcher::Execute(CommandCode code) {
    switch (code) {
    case Command::SelectPorts: station_.SelectBaudRates(); break;
    case Command::LoadConfFile: LoadConfFile(); break;
    case Command::SaveConfFile: SaveConfFile(); break;
    case Command::Abort: Abort(); break;
    case Command::GetPlu:
    case Command::GetDepartments:
    case Command::GetCashiers:
    case Command::GetMessages:
    case Command::GetVatOptions:
    case Command::GetAllData:
    case Command::GetCurrencies: StartRead(code); break;
    case Command::TransferFailed: ShowTransferFailure(); break;
    // The Configure commands (4001-4012) and nothing else.
    default: station_.programming().Execute(code); break;
    }
}

void CommandDispatcher::StartRead(CommandCode code) {
    if (!Idle()) {
        ui_.ShowInfo(state_.captions.Caption(CaptionIndex::ConnectionActive));
        return;
    }
    switch (code) {
    case Command::GetPlu: requests_.RequestPlu(); break;
    case Command::GetDepartments: requests_.RequestDepartments(); break;
    case Command::GetCashiers: requests_.RequestCashiers(); break;
    case Command::GetMessages: requests_.RequestLines(); break;
    case Command::GetVatOptions: requests_.RequestVatOptions(); break;
    case Command::GetAllData: requests_.RequestAllData(); break;
    case Command::GetCurrencies: requests_.RequestTenders(); break;
    default: break;
    }
}

void CommandDispatcher::Abort() {
    if (!state_.dumpActive && !state_.progActive)
        return;
    if (!ui_.AskYesNo(state_.captions.Caption(CaptionIndex::AbortTransfer)))
        return;
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        EcrContext& context = state_.ecr[ecr];
        if (context.transferState != ReaderPhase::Idle)
            context.outMsg = AbortRecord(state_.image.Model.TotalKey);
        context.requestsSent = 0;
        context.requestsTotal = 0;
        context.blocksReceived = 0;
        context.transferState = ReaderPhase::Idle;
        context.carry.Clear();
    }
    state_.requestList.Clear();
    state_.dumpActive = false;
    state_.automaticRead = false;
    state_.dumpSequence = 0;
    state_.commands.nextCommand = 0;
    state_.progress.Hide();
    state_.menus.SetTransferMenus(false);
    // A Configure command waiting for a read is dropped with it.
    station_.programming().Abort();
}

void CommandDispatcher::ShowTransferFailure() {
    ui_.ShowInfo("Error on" + EcrListText(state_.captions.Caption(CaptionIndex::EcrList), state_.failedEcr));
    state_.monitor.SetLine(MonitorLine::FailOn, "");
    state_.failedEcr.Fill(false);
}

void CommandDispatcher::LoadConfFile() {
    if (files_->LoadConfigFile())
        ++state_.imageRevision;
}

void CommandDispatcher::SaveConfFile() {
    if (files_->SaveConfigFile())
        ++state_.imageRevision;
}
