/*
 * Reads the dumps that identify a register. The options dump is gathered over its pieces and
 * decoded on the last one. The model dump's first block sets the image's model sizes. The
 * memory-check dump tells whether sales memory is clear. ReadTypeBlock starts progress on the
 * first block of each dump and picks the step by phase; every step completes on the last piece,
 * and the bar moves to 20, 60, 80 and 100.
 */
#include "common/CaptionIndex.h"
#include "engine/ReaderPhase.h"
#include "engine/StationState.h"
#include "engine/readers/ReaderFrame.h"
#include "engine/readers/Readers.h"
#include "image/CheckBlock.h"
#include "image/OptionBlock.h"
#include "image/TypeBlock.h"

#include <algorithm>

namespace {

void ReadTypeOptions(DumpBlock& block) {
    OptionBlock::Gather(block.context.gathered, block.data);
    if (block.more) return;
    const OptionBlock options = DecodeOptionBlock(block.context.gathered, 0);
    EcrModel& model = block.state.image.Model;
    model.ClosingLine = options.ClosingLine;
    model.Fiscal = options.Fiscal;
    // Reports divide by 10^decimals; a register never uses more than 3.
    model.AmountDecimals = std::min<uint8_t>(options.AmountDecimals, 3);
    model.SetupByte = options.SetupByte;
    // Emptied after decoding so the next options dump starts from nothing.
    block.context.gathered.clear();
    block.state.progress.SetBar1(20);
    ReaderFrame::Complete(block);
}

void ReadTypeModel(DumpBlock& block) {
    // Only the first block carries the model data.
    if (ReaderFrame::FirstBlock(block)) {
        ApplyTypeBlock(block.state.image, DecodeTypeBlock(block.data), block.state.totalKeyM);
        // The model code goes with the sizes just read: those of this
        // register, whichever register identified itself last.
        block.state.image.Model.ModelCode = block.context.ecrModelCode;
        // Records which register supplied the model now in the image.
        block.state.modelFromEcr = block.ecr;
    }
    if (block.more) return;
    block.state.progress.SetBar1(60);
    ReaderFrame::Complete(block);
}

void ReadMemoryCheck(DumpBlock& block) {
    // The flag starts true on the first block and any block that is not clear turns it false, so
    // MemoryClear is true only when every block was clear.
    if (ReaderFrame::FirstBlock(block)) block.context.checkDumpClear = true;
    if (!SalesMemoryClear(block.data)) block.context.checkDumpClear = false;
    block.state.progress.SetBar1(80);
    if (block.more) return;
    block.state.image.MemoryClear = block.context.checkDumpClear;
    block.state.progress.SetBar1(100);
    ReaderFrame::Complete(block);
}

} // namespace

void ReadTypeBlock(DumpBlock& block) {
    if (ReaderFrame::FirstBlock(block)) {
        ReaderFrame::Begin(block, CaptionIndex::ReadingEcrType);
        // The gathered bytes are reset here only for the options dump; the other two steps do not
        // use them.
        if (block.context.transferState == ReaderPhase::TypeOptions) block.context.gathered.clear();
    }
    switch (block.context.transferState) {
    case ReaderPhase::TypeOptions:
        ReadTypeOptions(block);
        break;
    case ReaderPhase::TypeModel:
        ReadTypeModel(block);
        break;
    // ProcessDumpBlock sends only TypeOptions, TypeModel and MemoryCheck here, so this case is
    // MemoryCheck.
    default:
        ReadMemoryCheck(block);
        break;
    }
}
