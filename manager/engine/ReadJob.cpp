#include "engine/ReadJob.h"

#include "common/CaptionIndex.h"
#include "engine/CommandCode.h"
#include "engine/ReadRequests.h"
#include "engine/ReaderPhase.h"
#include "engine/Received.h"
#include "engine/StationState.h"
#include "engine/readers/Readers.h"

void ReadJob::Step(const Received& heard) {
    // The first register to sign on is read for its model, unless a read or
    // a programming run is under way: a type read would take its register
    // out of the run and change the model the file was written for.
    if (heard.typeReadDue && !state_.dumpActive && !state_.progActive &&
        state_.requestList.Empty() && requests_.RequestType(heard.ecr))
        state_.automaticRead = true;
    const bool block = heard.kind == Received::Kind::DataBlock;
    if (block && !state_.ecr[heard.ecr].requestSent) {
        state_.ecr[heard.ecr].blocksReceived = 0;
        return;
    }
    if (block && !heard.readFailed) {
        ++state_.dumpSequence;
        ProcessDumpBlock(state_, heard.ecr, heard.bytes, heard.more);
        if (heard.more)
            state_.monitor.SetLine(MonitorLine::TransferStatus,
                                   state_.captions.Caption(CaptionIndex::DumpSequence) + " " +
                                       std::to_string(state_.dumpSequence));
        // Between the dumps of one read the register may stay silent; Abort
        // must stay reachable until the read has ended.
        state_.menus.SetTransferMenus(heard.more || state_.dumpActive);
    }
    if (block && !heard.more && !heard.readFailed && StartReadAfterTypeRead()) return;
    if ((block && !heard.more) || heard.readFailed) EndWhenNobodyReads();
}

// The read that waited for its register's type read starts once that has
// ended well.
bool ReadJob::StartReadAfterTypeRead() {
    if (state_.readAfterTypeRead == 0) return false;
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        if (state_.onlineEcr[ecr] && IsReadPhase(state_.ecr[ecr].transferState)) return false;
    const CommandCode code = state_.readAfterTypeRead;
    state_.readAfterTypeRead = 0;
    return requests_.RequestFor(code);
}

void ReadJob::EndWhenNobodyReads() {
    // A stray block after an abort ends nothing: no read is running, and the
    // command waiting for the selection dialog must not start early.
    if (!state_.dumpActive) return;
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        if (state_.onlineEcr[ecr] && IsReadPhase(state_.ecr[ecr].transferState)) return;
    TakeOutLeftOverRegisters();
    // A type read that failed takes the read that waited for it along.
    state_.readAfterTypeRead = 0;
    state_.requestList.Clear();
    state_.monitor.SetLine(MonitorLine::TransferStatus,
                           state_.captions.Caption(CaptionIndex::DumpCompleted));
    state_.progress.Hide();
    state_.dumpActive = false;
    state_.menus.SetTransferMenus(false);
    state_.dumpSequence = 0;
    if (!state_.automaticRead || state_.commands.nextCommand == Command::TransferFailed)
        state_.commands.SetNextCommand();
    state_.automaticRead = false;
}

// A register the read was started for that went off line without giving its
// data holds its phase and request counters still: taken out of the read
// now, it asks for no stale request when it speaks again, and it counts down
// off line like any idle register. The registers whose reader came to its
// end are what the read gave.
void ReadJob::TakeOutLeftOverRegisters() {
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        EcrContext& context = state_.ecr[ecr];
        state_.readCompleted[ecr] = state_.readTargets[ecr] &&
                                    context.transferState == ReaderPhase::Idle &&
                                    !state_.failedEcr[ecr];
        if (!IsReadPhase(context.transferState)) continue;
        context.transferState = ReaderPhase::Idle;
        context.requestsSent = 0;
        context.requestsTotal = 0;
        context.blocksReceived = 0;
        context.carry.Clear();
    }
}
