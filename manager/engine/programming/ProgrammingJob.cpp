/*
 * Ties the Configure commands to one programming run. The job owns the run that its player and
 * driver share; it opens the target selection for a menu item, and later turns the queued command
 * into a driver call. SendPlu stores the PLU number in the run before queuing a command, and
 * Execute reads it back when that command arrives. Execute asks the operator first for the modes
 * that may write the fiscal memory. Each poll step resumes the driver's wait before the player's
 * own step.
 */
#include "engine/programming/ProgrammingJob.h"

#include "common/CaptionIndex.h"
#include "common/OperatorInterface.h"
#include "engine/StationState.h"
#include "engine/programming/ConfigureCommands.h"

namespace {
constexpr int ZeroedWarningCaption = 195;
constexpr int FiscalQuestionCaption = 226;
} // namespace

ProgrammingJob::ProgrammingJob(StationState& state, OperatorInterface& ui, StationClock& clock,
                               ReadRequests& requests, ProgrammingPlayer::FailRegister failRegister)
    : state_(state), ui_(ui), player_(state, run_, clock, std::move(failRegister)),
      driver_(state, run_, ui, requests, player_) {}

// A code with no programming mode opens no dialog and leaves nextCommand unchanged.
void ProgrammingJob::ChooseTargetsForWrite(CommandCode code) {
    if (!ModeForCommand(code)) return;
    state_.commands.nextCommand = code;
    const bool askServiceCode =
        code == Command::ConfigureHeader || code == Command::ConfigureAllData;
    state_.selection.ShowWriteSelection(true, askServiceCode, state_.onlineEcr);
    ui_.ShowInfo(state_.captions.Caption(ZeroedWarningCaption));
}

void ProgrammingJob::SendPlu(int plu) {
    run_.singlePlu = plu;
    state_.commands.QueueCommand(state_.selection.targetsChosen ? Command::SendSinglePlu
                                                                : Command::ChooseTargetsForPlu);
}

// True when the model is not fiscal or the operator answers yes. On a no, no run starts, so the
// transfer menus go back to what progActive says.
bool ProgrammingJob::FiscalConfirmed() {
    if (!state_.image.Model.Fiscal || ui_.AskYesNo(state_.captions.Caption(FiscalQuestionCaption)))
        return true;
    state_.menus.SetTransferMenus(state_.progActive);
    return false;
}

bool ProgrammingJob::Execute(CommandCode code) {
    // While a dump or a queued read is running, the selection is not opened. True is still
    // returned because the code has been handled.
    if (code == Command::ChooseTargetsForPlu) {
        if (state_.dumpActive || !state_.requestList.Empty()) {
            ui_.ShowInfo(state_.captions.Caption(CaptionIndex::ConnectionActive));
            return true;
        }
        state_.commands.nextCommand = Command::SendSinglePlu;
        state_.selection.ShowWriteSelection(true, false, state_.onlineEcr);
        return true;
    }
    // run_.singlePlu was set by SendPlu before this command was queued.
    if (code == Command::SendSinglePlu) {
        driver_.ProgramSinglePlu(run_.singlePlu);
        return true;
    }
    const auto mode = ModeForCommand(code);
    if (!mode) return false;
    // A refused fiscal question returns true: the command counts as handled although nothing is
    // sent.
    if ((*mode == ProgrammingMode::Header || *mode == ProgrammingMode::VatRates) &&
        !FiscalConfirmed())
        return true;
    driver_.ProgramRegisters(*mode);
    return true;
}

// The driver takes up an ended wait first, and then the player gives out lines.
void ProgrammingJob::Step() {
    driver_.Resume();
    player_.Step();
}

void ProgrammingJob::Abort() {
    driver_.Abort();
}
