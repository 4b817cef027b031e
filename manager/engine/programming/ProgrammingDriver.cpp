#include "engine/programming/ProgrammingDriver.h"

#include "common/CaptionIndex.h"
#include "common/OperatorInterface.h"
#include "engine/ReadRequests.h"
#include "engine/ReaderPhase.h"
#include "engine/StationState.h"
#include "engine/programming/ConfigureCommands.h"
#include "engine/programming/ProgramFileStore.h"
#include "engine/programming/ProgrammingPlayer.h"
#include "engine/programming/ProgrammingRun.h"

namespace {
constexpr const char* ProgrammingFileName = "prog1.out";
} // namespace

bool ProgrammingDriver::Waiting() const {
    return run_.wait != ProgrammingRun::Wait::None;
}

std::vector<int> ProgrammingDriver::IdleTargets() const {
    std::vector<int> targets;
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        if (state_.selection.selectedEcr[ecr] && state_.ecr[ecr].transferState == ReaderPhase::Idle)
            targets.push_back(ecr);
    return targets;
}

bool ProgrammingDriver::EngineIdle() const {
    return !state_.dumpActive && state_.requestList.Empty();
}

void ProgrammingDriver::GiveUp() {
    run_.wait = ProgrammingRun::Wait::None;
    state_.menus.SetTransferMenus(state_.dumpActive || state_.progActive);
}

void ProgrammingDriver::Refuse() {
    ui_.ShowInfo(state_.captions.Caption(CaptionIndex::ConnectionActive));
}

void ProgrammingDriver::ProgramRegisters(ProgrammingMode mode) {
    if (run_.VerifyPending != 0) {
        // Back from the verification read; any other command meanwhile
        // would share the registers with it.
        if (static_cast<int>(mode) == run_.VerifyPending && !state_.dumpActive)
            AfterVerification();
        else
            Refuse();
        return;
    }
    // One file, one request entry: a second run cannot share them.
    if (state_.progActive || Waiting()) {
        Refuse();
        return;
    }
    const std::vector<int> targets = IdleTargets();
    if (targets.empty()) {
        GiveUp();
        return;
    }
    run_.mode = mode;
    run_.what = ProgrammingModeName(mode);
    run_.typeReadEcr = targets.front();
    run_.wait = ProgrammingRun::Wait::ForIdle;
    state_.menus.SetTransferMenus(true);
    Resume();
}

void ProgrammingDriver::Resume() {
    switch (run_.wait) {
    case ProgrammingRun::Wait::None:
        return;
    case ProgrammingRun::Wait::ForIdle:
        if (EngineIdle()) StartTypeRead();
        return;
    case ProgrammingRun::Wait::ForTypeRead:
        if (!state_.dumpActive) AfterTypeRead();
        return;
    case ProgrammingRun::Wait::ForVerification:
        // A verification that ends well queues the command again, which
        // comes back through ProgramRegisters; one that failed or was cut
        // short queues something else or nothing.
        if (!state_.dumpActive && !(state_.commands.HasPending() &&
                                    state_.commands.Pending() == CommandForMode(run_.mode))) {
            run_.VerifyPending = 0;
            GiveUp();
        }
        return;
    }
}

void ProgrammingDriver::StartTypeRead() {
    run_.typeReadEcrFailedBefore = state_.failedEcr[run_.typeReadEcr];
    if (!requests_.RequestType(run_.typeReadEcr)) {
        GiveUp();
        return;
    }
    run_.wait = ProgrammingRun::Wait::ForTypeRead;
}

void ProgrammingDriver::AfterTypeRead() {
    run_.wait = ProgrammingRun::Wait::None;
    // A register that refused its type read would refuse the programming
    // too, and the model parameters are not its own: "Error on" tells.
    if (!run_.typeReadEcrFailedBefore && state_.failedEcr[run_.typeReadEcr]) {
        GiveUp();
        return;
    }
    const std::vector<int> targets = IdleTargets();
    if (targets.empty()) {
        GiveUp();
        return;
    }
    const bool clear = state_.image.MemoryClear;
    // The differences are those of one register; several registers are
    // sent every PLU, since they need not hold the same data.
    const bool oneRegister = targets.size() == 1;
    if (SendsPlus(run_.mode) && !clear && oneRegister) {
        run_.VerifyPending = static_cast<int>(run_.mode);
        state_.verifyDone = false;
        if (!requests_.RequestPluVerify(static_cast<int>(run_.mode))) {
            run_.VerifyPending = 0;
            GiveUp();
            return;
        }
        // The read queues this command again through `nextCommand`.
        run_.wait = ProgrammingRun::Wait::ForVerification;
        return;
    }
    Start(run_.mode, PluProgramming::Full);
}

void ProgrammingDriver::AfterVerification() {
    const auto mode = static_cast<ProgrammingMode>(run_.VerifyPending);
    run_.VerifyPending = 0;
    run_.wait = ProgrammingRun::Wait::None;
    if (!state_.verifyDone || state_.progActive) {
        GiveUp();
        return;
    }
    Start(mode, PluProgramming::Differential);
}

void ProgrammingDriver::Start(ProgrammingMode mode, PluProgramming plus) {
    const std::vector<int> targets = IdleTargets();
    if (targets.empty()) {
        GiveUp();
        return;
    }
    ClaimTargets(targets);
    ProgrammingSource source{state_.image, state_.characters, state_.captions};
    const ProgrammingFile file = BuildProgrammingFile(mode, source, plus);
    if (SendsPlus(mode)) {
        state_.image.MemoryClear = false;
        // The read-back copy holds comparisons made when it was read; once
        // PLUs have been sent, or the image edited, it no longer tells what
        // the register holds, so the next PLU command reads again.
        state_.verifyDone = false;
    }
    ++state_.imageRevision; // PLU programming may have corrected departments and prices
    Play(file, true);
}

void ProgrammingDriver::ProgramSinglePlu(int plu) {
    if (state_.progActive || Waiting() || !EngineIdle()) {
        Refuse();
        return;
    }
    const std::vector<int> targets = IdleTargets();
    if (targets.empty() || !state_.image.Plus.Contains(plu)) {
        GiveUp();
        return;
    }
    ClaimTargets(targets);
    run_.what = "plu " + std::to_string(plu);
    ProgrammingSource source{state_.image, state_.characters, state_.captions};
    Play(BuildSinglePluFile(source, plu), false);
}

void ProgrammingDriver::ClaimTargets(const std::vector<int>& targets) {
    for (int ecr : targets) {
        EcrContext& context = state_.ecr[ecr];
        context.transferState = ReaderPhase::Programming;
        context.requestsSent = 0;
        context.requestsTotal = 0;
    }
}

void ProgrammingDriver::ReleaseTargets() {
    for (EcrContext& context : state_.ecr)
        if (context.transferState == ReaderPhase::Programming)
            context.transferState = ReaderPhase::Idle;
}

void ProgrammingDriver::Play(const ProgrammingFile& file, bool opensWithUncountedLine) {
    auto stored = StoreProgrammingFile(state_.DataFile(ProgrammingFileName), file);
    if (auto* error = std::get_if<FileError>(&stored)) {
        // Nothing has been sent: the registers are left as they were.
        ReleaseTargets();
        GiveUp();
        ui_.ShowInfo(error->Describe());
        return;
    }
    run_.lines = std::move(std::get<std::vector<EcrRecord>>(stored));
    run_.opensWithUncountedLine = opensWithUncountedLine;
    run_.ProgSections = file.Sections();
    run_.ProgLineTotal = file.ProgLineTotal();
    player_.Begin();
}

void ProgrammingDriver::Abort() {
    run_.wait = ProgrammingRun::Wait::None;
    run_.VerifyPending = 0;
}
