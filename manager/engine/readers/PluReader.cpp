#include "common/CaptionIndex.h"
#include "common/TextLines.h"
#include "engine/ReaderPhase.h"
#include "engine/StationState.h"
#include "engine/readers/ReaderFrame.h"
#include "engine/readers/Readers.h"
#include "image/PluRecord.h"
#include "image/RequestRecords.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int32_t PlusPerRequest = 500;

// The stock of several registers added up. A sum beyond the 32 bits the
// image and the inventory file hold stays at the limit instead of wrapping
// round to the other sign.
int32_t AddStock(int32_t held, int32_t read) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{held} + read, INT32_MIN, INT32_MAX));
}

void StoreReadBack(PluReadBack& copy, const Plu& plu, const PluRecord& record) {
    copy.DescrSame = TrimBlanks(record.Descr) == TrimBlanks(plu.Descr);
    copy.ZeroOrOpen = record.Price() == 0 || record.OpenPrice;
    copy.OpenPrice = record.OpenPrice ? 1 : 0;
    copy.Price = record.Price();
    copy.MajorDept = record.MajorDept;
    copy.SingleItem = record.SingleItem ? 1 : 0;
    copy.BarCode = record.BarCode;
}

void StorePlu(EcrConfigImage& image, int number, const PluRecord& record) {
    Plu& plu = image.Plus[number];
    plu.Descr = record.Descr;
    plu.MajorDept = record.MajorDept;
    plu.SingleItem = record.SingleItem ? 1 : 0;
    plu.Stock = AddStock(plu.Stock, record.Stock);
    if (plu.Stock != 0) image.StockPresent = true;
    plu.OpenPrice = record.OpenPrice ? 1 : 0;
    plu.Price = record.Price();
    plu.SoldAmount +=
        record.OpenPrice ? static_cast<double>(record.PriceOrSoldAmount) : record.SoldAmount();
    plu.SoldQty += record.SoldQty();
    plu.BarCode = record.BarCode;
    // Several registers read in one run: the table is in use up to the
    // highest PLU any of them holds.
    if (!(record.EmptyApartFromStock() && plu.Stock == 0))
        image.PluInUse = static_cast<int16_t>(std::max<int>(image.PluInUse, number));
}

// What the archive keeps of a PLU: only one that sold, as the report lists.
void KeepSold(EcrFigures& figures, int number, const PluRecord& record) {
    const double amount =
        record.OpenPrice ? static_cast<double>(record.PriceOrSoldAmount) : record.SoldAmount();
    const double qty = record.SoldQty();
    if (amount == 0 && qty == 0) return;
    figures.Plus.push_back({number, std::string(TrimBlanks(record.BarCode)),
                            std::string(TrimBlanks(record.Descr)), record.MajorDept + 1, qty,
                            amount});
}

} // namespace

void ReadPluBlock(DumpBlock& block) {
    StationState& state = block.state;
    EcrConfigImage& image = state.image;
    const bool verifying = block.context.transferState == ReaderPhase::PluVerify;
    const int32_t expected = std::min<int32_t>(image.Model.PluCount, EcrLimits::MaxPlus);
    if (ReaderFrame::FirstBlock(block)) {
        ReaderFrame::Begin(block,
                           verifying ? CaptionIndex::VerifyingPlu : CaptionIndex::ReadingPlu);
        if (!verifying) {
            image.StockPresent = false;
            if (state.dumpSequence == 1) {
                for (Plu& plu : image.Plus) {
                    plu.SoldAmount = 0;
                    plu.SoldQty = 0;
                    plu.Stock = 0;
                }
                image.PluInUse = 0;
            }
        }
    }
    int32_t& counter = block.context.itemCounter;
    for (const PluRecord& record : DecodePluBlock(block.data, state.characters)) {
        if (counter <= expected) {
            if (verifying)
                StoreReadBack(image.PluReadBacks[counter], image.Plus[counter], record);
            else
                StorePlu(image, counter, record);
            if (auto& part = state.reports.parts[block.ecr]; part.gathering && !verifying)
                KeepSold(part.figures, counter, record);
        }
        ++counter;
    }
    ReaderFrame::ShowItem(
        block, state.captions.Caption(CaptionIndex::ReadingPlu) + " : " + std::to_string(counter),
        counter, expected);
    // Every PLU request dumps a whole range of 500, used or not; a model
    // with fewer PLUs than its requests cover still sends them all, and they
    // must not reach the reader of the next phase.
    const auto dumped =
        static_cast<int32_t>(PluRequestCodes(image.Model.PluCount).size()) * PlusPerRequest;
    if (counter > std::max(expected, dumped) && !block.more) {
        if (verifying) state.verifyDone = true;
        ReaderFrame::Complete(block);
    }
}
