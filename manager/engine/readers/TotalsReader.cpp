#include "common/CaptionIndex.h"
#include "engine/ReaderPhase.h"
#include "engine/StationState.h"
#include "engine/readers/ReaderFrame.h"
#include "engine/readers/Readers.h"
#include "image/TotalsBlock.h"

#include <algorithm>

namespace {
// The bar is scaled to the size of the largest models' totals dump.
constexpr int32_t UsualBlocks = 70;
} // namespace

void ReadTotalsBlock(DumpBlock& block) {
    StationState& state = block.state;
    EcrContext& context = block.context;
    if (ReaderFrame::FirstBlock(block)) {
        ReaderFrame::Begin(block, CaptionIndex::ReadingTotals);
        context.totalsBuffer.assign(EcrContext::TotalsBlocks * EcrContext::TotalsBlockSize, '\0');
    }
    // Blocks beyond what the buffer holds carry nothing the reports print;
    // they are dropped and the read goes on.
    const auto index = static_cast<std::size_t>(context.blocksReceived - 1);
    if (index < EcrContext::TotalsBlocks &&
        context.totalsBuffer.size() == EcrContext::TotalsBlocks * EcrContext::TotalsBlockSize) {
        const std::string_view data = block.data.substr(0, EcrContext::TotalsBlockSize);
        std::copy(data.begin(), data.end(),
                  context.totalsBuffer.begin() +
                      static_cast<long>(index * EcrContext::TotalsBlockSize));
    }
    state.progress.SetBar1(static_cast<int>(int64_t{context.blocksReceived} * 100 / UsualBlocks));
    if (block.more) return;
    const TotalsBlock totals =
        DecodeTotalsBlock(context.totalsBuffer, state.image.Model.CurrencyCount);
    AddTotalsBlock(state.image.Totals, totals);
    if (auto& part = state.reports.parts[block.ecr]; part.gathering) {
        if (!part.figures.Totals) part.figures.Totals.emplace();
        AddTotalsBlock(*part.figures.Totals, totals);
    }
    ReaderFrame::Complete(block);
}
