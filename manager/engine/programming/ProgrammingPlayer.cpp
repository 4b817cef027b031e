#include "engine/programming/ProgrammingPlayer.h"

#include "engine/ReaderPhase.h"
#include "engine/StationClock.h"
#include "engine/StationState.h"
#include "engine/programming/ProgrammingRun.h"

#include <algorithm>

namespace {
// Programming hands each register its line through this request entry.
constexpr int LineEntry = 15;
constexpr int ProgSequenceCaption = 11;
constexpr int ProgCompletedCaption = 12;

int Percent(int32_t done, int32_t span) {
    if (span <= 0)
        return 100;
    return static_cast<int>(std::min<int64_t>(100, int64_t{done} * 100 / span));
}
} // namespace

void ProgrammingPlayer::Begin() {
    run_.nextLine = 0;
    run_.progLine = 0;
    run_.ProgSection = 1;
    run_.ProgSectionStart = 0;
    const std::string title = run_.ProgSections.empty() ? std::string() : run_.ProgSections.front().Caption;
    state_.progress.Start(title);
    state_.progress.SetBar1(0);
    state_.progress.SetBar2(0, true);
    state_.progress.SetItemText("");
    state_.progActive = true;
    state_.menus.SetTransferMenus(true);
    // The first line waits for the registers' next ready from now on.
    Step();
}

void ProgrammingPlayer::Step() {
    if (!state_.progActive)
        return;
    state_.menus.SetTransferMenus(true);
    DropSilentRegisters();
    int sending = 0;
    bool taking = false;
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        const EcrContext& context = state_.ecr[ecr];
        if (context.transferState != ReaderPhase::Programming)
            continue;
        taking = true;
        if (context.requestsTotal != 0)
            ++sending;
    }
    const bool atEnd = run_.nextLine >= run_.lines.size();
    if (sending == 0 && !atEnd && taking)
        HandOutNextLine();
    else if ((sending == 0 && atEnd) || !taking)
        Complete();
}

void ProgrammingPlayer::DropSilentRegisters() {
    const auto now = clock_.Now();
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        const EcrContext& context = state_.ecr[ecr];
        if (context.transferState == ReaderPhase::Programming && context.requestsTotal != 0 &&
            now - run_.lineGivenAt[ecr] > run_.silenceLimit)
            fail_(ecr);
    }
}

void ProgrammingPlayer::HandOutNextLine() {
    state_.requestList[LineEntry] = run_.lines[run_.nextLine++];
    ++run_.progLine;
    ShowProgress();
    const auto now = clock_.Now();
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        EcrContext& context = state_.ecr[ecr];
        if (context.transferState != ReaderPhase::Programming)
            continue;
        // Each register sends entry 15 at its next ready.
        context.requestsSent = LineEntry - 1;
        context.requestsTotal = LineEntry;
        run_.lineGivenAt[ecr] = now;
    }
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
    const int32_t sectionEnd =
        run_.ProgSection <= sections ? run_.ProgSections[run_.ProgSection - 1].EndLine : run_.ProgLineTotal;
    state_.progress.SetBar1(Percent(done - run_.ProgSectionStart, sectionEnd - run_.ProgSectionStart));
    state_.progress.SetItemText(state_.captions.Caption(ProgSequenceCaption) + " " +
                                std::to_string(run_.progLine));
}

void ProgrammingPlayer::Complete() {
    state_.monitor.SetLine(MonitorLine::TransferStatus, state_.captions.Caption(ProgCompletedCaption));
    state_.progress.Hide();
    run_.progLine = 0;
    run_.lines.clear();
    run_.nextLine = 0;
    state_.progActive = false;
    state_.menus.SetTransferMenus(false);
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        EcrContext& context = state_.ecr[ecr];
        if (context.transferState == ReaderPhase::Programming) {
            context.transferState = ReaderPhase::Idle;
            context.requestsSent = 0;
            context.requestsTotal = 0;
        }
    }
    state_.commands.SetNextCommand();
}
