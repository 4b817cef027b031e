/*
 * Gathers the VAT and options dump over its pieces and decodes it on the last one. It stores the
 * VAT rates, printer options, idle-time flag and enabled-cashier count in the image. The day's net
 * total is added to the image's totals, and also to this register's report totals while a report
 * is gathering.
 */
#include "common/CaptionIndex.h"
#include "engine/ReaderPhase.h"
#include "engine/StationState.h"
#include "engine/readers/ReaderFrame.h"
#include "engine/readers/Readers.h"
#include "image/OptionBlock.h"

#include <algorithm>

void ReadVatOptionsBlock(DumpBlock& block) {
    StationState& state = block.state;
    EcrConfigImage& image = state.image;
    if (ReaderFrame::FirstBlock(block)) {
        ReaderFrame::Begin(block, CaptionIndex::ReadingVatOptions);
        block.context.gathered.clear();
    }
    // The item line and bar count from the gathered size before this piece: with 3 gathered, the
    // line shows the caption and 4, and the bar is 4 × 100 / 8 = 50.
    const auto before = static_cast<int32_t>(block.context.gathered.size());
    OptionBlock::Gather(block.context.gathered, block.data);
    ReaderFrame::ShowItem(
        block, state.captions.Caption(CaptionIndex::ReadingVat) + " " + std::to_string(before + 1),
        before + 1, 8);
    if (block.more) return;
    const int vatCount = std::min<int>(image.Model.VatCount, EcrLimits::MaxVatRates);
    const OptionBlock options = DecodeOptionBlock(block.context.gathered, vatCount);
    // Rates are 1-based in the image; the loop stops at the smaller of the capped VAT count and
    // the number of rates decoded.
    for (int n = 1; n <= vatCount && n <= static_cast<int>(options.VatRates.size()); ++n)
        image.VatRates[n] = options.VatRates[static_cast<std::size_t>(n - 1)];
    image.Options.PrinterOptions = options.PrinterOptions;
    image.Options.IdleTimeOff = options.IdleTimeOff ? 1 : 0;
    // The register has no more cashiers than the table holds; a larger count
    // would make the data file refuse what the station saves.
    image.EnabledCashiers = std::min<int16_t>(options.EnabledCashiers, EcrLimits::MaxCashiers);
    // The image's NetTotal accumulates across registers, while dailyNetTotal keeps only this
    // register's figure.
    image.Totals.NetTotal += static_cast<double>(options.DailyNetTotal);
    block.context.dailyNetTotal = static_cast<double>(options.DailyNetTotal);
    if (auto& part = state.reports.parts[block.ecr]; part.gathering) {
        if (!part.figures.Totals) part.figures.Totals.emplace();
        part.figures.Totals->NetTotal += static_cast<double>(options.DailyNetTotal);
    }
    block.context.gathered.clear();
    ReaderFrame::Complete(block);
}
