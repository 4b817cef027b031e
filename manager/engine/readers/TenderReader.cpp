/*
 * Stores a register's tender records in the image's tender table, numbered from 1, as the carry
 * buffer cuts whole records out of the incoming pieces. The expected count is the model's currency
 * count clamped to 0..MaxTenders, so the table is never written past its end.
 */
#include "common/CaptionIndex.h"
#include "engine/ReaderPhase.h"
#include "engine/StationState.h"
#include "engine/readers/ReaderFrame.h"
#include "engine/readers/Readers.h"
#include "image/TenderRecord.h"

#include <algorithm>

void ReadTenderBlock(DumpBlock& block) {
    StationState& state = block.state;
    EcrConfigImage& image = state.image;
    const int32_t expected =
        std::clamp<int32_t>(image.Model.CurrencyCount, 0, EcrLimits::MaxTenders);
    if (ReaderFrame::FirstBlock(block)) ReaderFrame::Begin(block, CaptionIndex::ReadingCurrencies);
    int32_t& counter = block.context.itemCounter;
    for (const std::string& bytes :
         block.context.carry.TakeRecords(block.data, TenderRecord::Size)) {
        // Records beyond the expected count are consumed but not stored.
        if (counter > expected) continue;
        const TenderRecord record = DecodeTenderRecord(bytes, state.characters);
        Tender& tender = image.Tenders[counter];
        tender.Descr = record.Descr;
        tender.ExchangeRate = record.ExchangeRate;
        tender.Decimals = record.Decimals;
        tender.RateDecimals = record.RateDecimals;
        tender.ForeignCurrency = record.ForeignCurrency ? 1 : 0;
        ++counter;
    }
    if (expected > 0) state.progress.SetBar1(static_cast<int>(int64_t{counter} * 100 / expected));
    // After the last expected record the counter is one past it: with 4 expected it reads 5, and
    // the read may complete.
    if (counter <= expected) return;
    // In phase Tenders the read completes as soon as the count is met; the other tender phases
    // wait for the last piece.
    if (block.context.transferState == ReaderPhase::Tenders || !block.more)
        ReaderFrame::Complete(block);
}
