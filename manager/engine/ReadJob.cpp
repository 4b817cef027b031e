#include "engine/ReadJob.h"

#include "engine/CaptionIndex.h"
#include "engine/CommandCode.h"
#include "engine/ReaderPhase.h"
#include "engine/StationState.h"
#include "engine/readers/Readers.h"

void ReadJob::Step() {
    const int ecr = state_.blockEcr;
    if (ecr == 0 && !state_.readFailed)
        return;
    bool blockComplete = true;
    if (!state_.readFailed && ecr != 0) {
        EcrContext& context = state_.ecr[ecr];
        blockComplete = !context.dumpMore;
        ++state_.dumpSequence;
        ProcessDumpBlock(state_, ecr);
        if (context.dumpMore)
            state_.monitor.SetLine(MonitorLine::TransferStatus, state_.captions.Caption(CaptionIndex::DumpSequence) +
                                                                    " " + std::to_string(state_.dumpSequence));
        // Between the dumps of one read the register may stay silent; Abort
        // must stay reachable until the read has ended.
        state_.menus.SetTransferMenus(context.dumpMore || state_.dumpActive);
    }
    if (blockComplete || state_.readFailed) {
        state_.readFailed = false;
        EndWhenNobodyReads();
    }
    if (ecr != 0) {
        state_.ecr[ecr].inText.clear();
        state_.blockEcr = 0;
    }
}

void ReadJob::EndWhenNobodyReads() {
    // A stray block after an abort ends nothing: no read is running, and the
    // command waiting for the selection dialog must not start early.
    if (!state_.dumpActive)
        return;
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        if (state_.onlineEcr[ecr] && state_.ecr[ecr].transferState >= ReaderPhase::FirstReadPhase)
            return;
    state_.requestList.Clear();
    state_.monitor.SetLine(MonitorLine::TransferStatus, state_.captions.Caption(CaptionIndex::DumpCompleted));
    state_.progress.Hide();
    state_.dumpActive = false;
    state_.menus.SetTransferMenus(false);
    state_.dumpSequence = 0;
    if (!state_.automaticRead || state_.commands.nextCommand == Command::TransferFailed)
        state_.commands.SetNextCommand();
    state_.automaticRead = false;
}
