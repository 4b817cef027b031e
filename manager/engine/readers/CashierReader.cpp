/*
 * Reads the cashier blocks of a dump into the image. Each record's size comes from the model's
 * cashier name length and currency count. A record gives the cashier's name and adds its figures
 * to the cashier totals report and to this register's report part, when either is gathering. The
 * counter lives in the register's context, so it runs on across the blocks of one dump. Records
 * after the counter passes 20 are taken from the block and dropped.
 */
#include "common/CaptionIndex.h"
#include "engine/ReaderPhase.h"
#include "engine/StationState.h"
#include "engine/readers/ReaderFrame.h"
#include "engine/readers/Readers.h"
#include "image/CashierRecord.h"
#include "image/CashierTotals.h"

namespace {
constexpr int32_t CashierRecords = 20;
} // namespace

void ReadCashierBlock(DumpBlock& block) {
    StationState& state = block.state;
    EcrConfigImage& image = state.image;
    if (ReaderFrame::FirstBlock(block)) {
        ReaderFrame::Begin(block, CaptionIndex::ReadingCashiers);
        // The image's totals are cleared only when dumpSequence is 1; later dumps in the sequence
        // leave them as they are.
        if (state.dumpSequence == 1) image.Totals = SalesTotals{};
    }
    const int nameLen = image.Model.CashierNameLen;
    const int currencies = image.Model.CurrencyCount;
    int32_t& counter = block.context.itemCounter;
    const std::size_t size = CashierRecord::SizeFor(nameLen, currencies);
    for (const std::string& bytes : block.context.carry.TakeRecords(block.data, size)) {
        if (counter > CashierRecords) continue;
        const CashierRecord record =
            DecodeCashierRecord(bytes, nameLen, currencies, state.characters);
        image.CashierNames[counter] = record.Name;
        if (state.reports.cashierTotals)
            AddCashierRecord(*state.reports.cashierTotals, counter, record);
        if (auto& part = state.reports.parts[block.ecr]; part.gathering)
            AddCashierRecord(part.cashiers, counter, record);
        ++counter;
    }
    ReaderFrame::ShowItem(
        block, state.captions.Caption(CaptionIndex::ReadingCas) + " " + std::to_string(counter),
        counter, CashierRecords);
    // Once the counter passes 20, completion comes at once for a cashiers-only read. Within a
    // longer dump it waits for the block that has no more after it.
    if (counter <= CashierRecords) return;
    if (block.context.transferState == ReaderPhase::Cashiers || !block.more)
        ReaderFrame::Complete(block);
}
