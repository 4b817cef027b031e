/*
 * Holds the steps every dump reader shares. FirstBlock tests the register's block count, and Begin
 * shows the title and resets the item counter and carry. ShowItem updates the item line and bar,
 * and Complete clears the count and carry and moves the register to the next phase for the image's
 * model.
 */
#include "engine/readers/ReaderFrame.h"

#include "engine/ReaderPhase.h"
#include "engine/StationState.h"

namespace ReaderFrame {

bool FirstBlock(const DumpBlock& block) {
    return block.context.blocksReceived == 1;
}

void Begin(DumpBlock& block, int titleCaption) {
    block.state.progress.Start(block.state.captions.Caption(titleCaption));
    block.context.itemCounter = 1;
    block.context.carry.Clear();
}

void ShowItem(DumpBlock& block, const std::string& itemText, int32_t counter, int32_t expected) {
    block.state.progress.SetItemText(itemText);
    // A zero or negative expected count leaves the bar as it was, so nothing is divided by zero.
    // The product is taken in 64 bits: 37 of 50 gives 74.
    if (expected > 0)
        block.state.progress.SetBar1(static_cast<int>(int64_t{counter} * 100 / expected));
}

void Complete(DumpBlock& block) {
    block.context.blocksReceived = 0;
    block.context.transferState =
        NextReaderPhase(block.context.transferState, block.state.image.Model);
    block.context.carry.Clear();
    block.state.progress.SetItemText(" ");
}

} // namespace ReaderFrame
