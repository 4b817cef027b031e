#include "engine/programming/ProgrammingPlayer.h"

#include "audit/AuditEntry.h"
#include "audit/AuditTrail.h"

#include "common/StationClock.h"
#include "engine/ReaderPhase.h"
#include "engine/StationState.h"
#include "engine/programming/ProgrammingRun.h"

#include <algorithm>

namespace {
constexpr int ProgSequenceCaption = 11;
constexpr int ProgCompletedCaption = 12;
// What the engine asks of an idle register to hear its next ready; a
// register about to be given a line needs no asking.
constexpr const char* AskForReady = "!";

int Percent(int32_t done, int32_t span) {
    if (span <= 0) return 100;
    return static_cast<int>(std::min<int64_t>(100, int64_t{done} * 100 / span));
}
} // namespace

void ProgrammingPlayer::Begin() {
    run_.progLine = 0;
    run_.ProgSection = 1;
    run_.ProgSectionStart = 0;
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        run_.taking[ecr] = state_.ecr[ecr].transferState == ReaderPhase::Programming;
        run_.nextLine[ecr] = 0;
        run_.given[ecr].clear();
        run_.displaced[ecr] = false;
    }
    const std::string title =
        run_.ProgSections.empty() ? std::string() : run_.ProgSections.front().Caption;
    state_.progress.Start(title);
    state_.progress.SetBar1(0);
    state_.progress.SetBar2(0, true);
    state_.progress.SetItemText("");
    state_.progActive = true;
    state_.menus.SetTransferMenus(true);
    // The first lines wait for the registers' next ready from now on.
    Step();
}

void ProgrammingPlayer::Step() {
    if (!state_.progActive) return;
    state_.menus.SetTransferMenus(true);
    DropSilentRegisters();
    ForgetDroppedRegisters();
    bool anyTaking = false;
    bool allSent = true;
    int32_t slowest = static_cast<int32_t>(run_.lines.size());
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        if (!run_.taking[ecr]) continue;
        anyTaking = true;
        if (GiveNextLine(ecr)) allSent = false;
        slowest = std::min(slowest, static_cast<int32_t>(run_.nextLine[ecr]));
    }
    if (anyTaking && slowest != run_.progLine) {
        run_.progLine = slowest;
        ShowProgress();
    }
    if (!anyTaking || allSent) Complete();
}

void ProgrammingPlayer::DropSilentRegisters() {
    const auto now = clock_.Now();
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        if (!run_.taking[ecr] || run_.given[ecr].empty()) continue;
        if (state_.ecr[ecr].outMsg == run_.given[ecr] &&
            now - run_.lineGivenAt[ecr] > run_.silenceLimit)
            fail_(ecr);
    }
}

// A register that failed or was aborted leaves the run; the line it still
// held is not to reach it at its next ready (an abort's own record is).
// One that another job took before it had all its lines (a report's read
// chosen meanwhile) did not take the file either: the operator is told, as
// for a failure, rather than left to think it programmed.
void ProgrammingPlayer::ForgetDroppedRegisters() {
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        EcrContext& context = state_.ecr[ecr];
        if (!run_.taking[ecr] || context.transferState == ReaderPhase::Programming) continue;
        const bool unfinished = run_.nextLine[ecr] < run_.lines.size() || !run_.given[ecr].empty();
        if (unfinished && context.transferState != ReaderPhase::Idle && !state_.failedEcr[ecr])
            state_.MarkFailed(ecr);
        run_.taking[ecr] = false;
        if (!run_.given[ecr].empty() && context.outMsg == run_.given[ecr]) context.outMsg.clear();
        run_.given[ecr].clear();
        run_.displaced[ecr] = false;
    }
}

bool ProgrammingPlayer::GiveNextLine(int ecr) {
    EcrContext& context = state_.ecr[ecr];
    const bool holding = !context.outMsg.empty() && context.outMsg != AskForReady;
    // Only sending empties the message; one that changed without being
    // sent has pushed the line aside.
    if (holding && !run_.given[ecr].empty() && context.outMsg != run_.given[ecr])
        run_.displaced[ecr] = true;
    if (holding) return true;
    // The line may also have been pushed aside by a sale's reply that went
    // out before this step could see it: the message sent after the line was
    // given is then the sale's, and the line never reached the register.
    if (!run_.given[ecr].empty() && context.messagesSent > run_.givenAtMessage[ecr] &&
        context.lastSaleMessage == run_.givenAtMessage[ecr] + 1)
        run_.displaced[ecr] = true;
    if (run_.displaced[ecr]) {
        run_.displaced[ecr] = false;
        context.outMsg = run_.given[ecr];
        run_.lineGivenAt[ecr] = clock_.Now();
        run_.givenAtMessage[ecr] = context.messagesSent;
        return true;
    }
    run_.given[ecr].clear();
    std::size_t& next = run_.nextLine[ecr];
    if (next >= run_.lines.size()) return false;
    context.outMsg = run_.lines[next++];
    run_.given[ecr] = context.outMsg;
    run_.lineGivenAt[ecr] = clock_.Now();
    run_.givenAtMessage[ecr] = context.messagesSent;
    return true;
}

void ProgrammingPlayer::ShowProgress() {
    // The opening line frames the file; progress counts the lines after it.
    const int32_t counted = run_.opensWithUncountedLine ? run_.progLine - 1 : run_.progLine;
    const int32_t done = std::clamp<int32_t>(counted, 0, run_.ProgLineTotal);
    state_.progress.SetBar2(Percent(done, run_.ProgLineTotal), true);
    const auto sections = static_cast<int32_t>(run_.ProgSections.size());
    while (run_.ProgSection <= sections && done > run_.ProgSections[run_.ProgSection - 1].EndLine) {
        run_.ProgSectionStart = run_.ProgSections[run_.ProgSection - 1].EndLine;
        ++run_.ProgSection;
        if (run_.ProgSection <= sections)
            state_.progress.Start(run_.ProgSections[run_.ProgSection - 1].Caption);
    }
    const int32_t sectionEnd = run_.ProgSection <= sections
                                   ? run_.ProgSections[run_.ProgSection - 1].EndLine
                                   : run_.ProgLineTotal;
    state_.progress.SetBar1(
        Percent(done - run_.ProgSectionStart, sectionEnd - run_.ProgSectionStart));
    state_.progress.SetItemText(state_.captions.Caption(ProgSequenceCaption) + " " +
                                std::to_string(run_.progLine));
}

void ProgrammingPlayer::Complete() {
    // Who programmed what: the registers that took the whole file, and those
    // that dropped out of the run.
    EcrFlags programmed;
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        programmed[ecr] = state_.ecr[ecr].transferState == ReaderPhase::Programming;
    std::string details = run_.what + ", completed";
    if (const std::string failed = Audit::EcrList(state_.failedEcr); !failed.empty())
        details += "; failed on " + failed;
    Audit::Record(AuditAction::Program, Audit::EcrList(programmed), details);
    state_.monitor.SetLine(MonitorLine::TransferStatus,
                           state_.captions.Caption(ProgCompletedCaption));
    state_.progress.Hide();
    run_.progLine = 0;
    run_.lines.clear();
    run_.taking.Fill(false);
    state_.progActive = false;
    state_.menus.SetTransferMenus(false);
    for (EcrContext& context : state_.ecr) {
        if (context.transferState == ReaderPhase::Programming) {
            context.transferState = ReaderPhase::Idle;
            context.requestsSent = 0;
            context.requestsTotal = 0;
        }
    }
    state_.commands.SetNextCommand();
}
