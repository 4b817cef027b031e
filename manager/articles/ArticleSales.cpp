/*
 * Tracks, in the SaleContext, the rows one article sale books: the article and up to ten linked
 * ones. Each row is booked as the register answers it and is kept unconfirmed until the register's
 * reply is confirmed. On refusal the bookings are booked back, latest first, and the item is
 * restored to how it was before the reply. A counter of 0 or more is the entry being filled;
 * closing the chain negates it, and ReverseArticleSale negates it back to find the booked entries.
 */
#include "articles/ArticleSales.h"

#include <algorithm>

namespace {

// The chain's last index, 10.
constexpr int LastChainEntry = ArticleSaleChain::Entries - 1;

// A booking written is kept as open until the register has shown it
// carried out what it was told.
void Take(std::variant<SaleBooking, FileError> written, SaleOutcome& outcome, SaleContext& sale,
          const SaleQuantity& qty) {
    if (auto* booking = std::get_if<SaleBooking>(&written)) {
        // The booking's number comes from bookingsMade, in booking order;
        // ConfirmEarlierArticleSales confirms by it.
        sale.unconfirmed.push_back({booking->Record, qty, booking->Void, sale.bookingsMade++});
        outcome.Bookings.push_back(std::move(*booking));
    } else if (!outcome.Error) {
        outcome.Error = std::get<FileError>(std::move(written));
    }
}

} // namespace

void StoreInSaleChain(SaleContext& sale, uint32_t record) {
    ArticleSaleChain& chain = sale.chain;
    // The counter is kept within 0 to 10. At 0 a new chain starts: old bookmarks are cleared and
    // the code keyed is kept as the chain's first.
    if (chain.counter < 0) chain.counter = 0;
    if (chain.counter > LastChainEntry) chain.counter = LastChainEntry;
    if (chain.counter == 0) {
        chain.bookmarks.fill(std::nullopt);
        sale.chainFirstCode = sale.keyDigits;
    }
    chain.bookmarks[static_cast<std::size_t>(chain.counter)] = record;
}

// Only entries below the counter are looked at, so a closed chain, whose counter is negative,
// holds nothing.
bool InSaleChain(const SaleContext& sale, uint32_t record) {
    for (int entry = 0; entry < sale.chain.counter && entry <= LastChainEntry; ++entry)
        if (sale.chain.bookmarks[static_cast<std::size_t>(entry)] == record) return true;
    return false;
}

void CloseSaleChain(SaleContext& sale) {
    // A closed chain holds minus its last entry: a counter of 3 becomes −3.
    sale.chain.counter = -sale.chain.counter;
    sale.chainNext = false;
    sale.replayFrom.reset();
    if (sale.chainReplay) {
        sale.chainReplay = false;
        sale.replayFrom.reset();
        sale.itemOpen = false;
        sale.itemShown = false;
        sale.chainPartLast = true;
        sale.outMsg = "K";
    }
}

// Example: a counter of 3 whose entry 3 is unbooked becomes 2, then −2.
void EndSaleChain(SaleContext& sale) {
    // Entries below the counter are booked; the one at it is not.
    if (sale.chain.counter > 0) --sale.chain.counter;
    CloseSaleChain(sale);
}

void EndOpenSaleChain(SaleContext& sale) {
    if (sale.chain.counter > 0) sale.chain.counter = -(sale.chain.counter - 1);
    sale.chainNext = false;
    sale.chainReplay = false;
    sale.replayFrom.reset();
}

SaleOutcome RecordArticleSale(ArticleTable* table, SaleContext& sale, int ecr,
                              const SaleQuantity& qty) {
    SaleOutcome outcome;
    ArticleSaleChain& chain = sale.chain;
    // Only an open chain books, and only the entry at the counter, when it has been filled.
    if (table && chain.counter >= 0 && chain.counter <= LastChainEntry) {
        if (const auto& record = chain.bookmarks[static_cast<std::size_t>(chain.counter)])
            Take(table->BookAnswered(*record, qty, ecr, false), outcome, sale, qty);
    }
    sale.salePending = false;
    // A link code shorter than two characters names no further article; a chain at its last entry
    // closes too.
    if (sale.linkCode.size() < 2 || chain.counter >= LastChainEntry) {
        CloseSaleChain(sale);
    } else {
        sale.chainNext = true;
        ++chain.counter;
        // The entry is filled only when the linked article is answered.
        chain.bookmarks[static_cast<std::size_t>(chain.counter)].reset();
    }
    return outcome;
}

SaleOutcome ReverseArticleSale(ArticleTable* table, SaleContext& sale, int ecr,
                               const SaleQuantity& qty) {
    SaleOutcome outcome;
    ArticleSaleChain& chain = sale.chain;
    // The negated counter is the last booked entry, so entries 0 to it are reversed. The counter
    // is then 0, so the next stored row starts a new chain.
    chain.counter = -chain.counter;
    for (int entry = 0; table && entry <= chain.counter && entry <= LastChainEntry; ++entry)
        if (const auto& record = chain.bookmarks[static_cast<std::size_t>(entry)])
            Take(table->BookAnswered(*record, qty, ecr, true), outcome, sale, qty);
    chain.counter = 0;
    return outcome;
}

SaleItem CurrentItem(const SaleContext& sale) {
    return SaleItem{sale.chain,    sale.chainFirstCode, sale.itemPrefix, sale.keyLetter,
                    sale.quantity, sale.itemOpen,       sale.itemShown,  sale.chainPartLast};
}

// This snapshot is what a refused reply restores; while a link is being replayed, the state the
// replay started from is kept instead.
void KeepItemBeforeReply(SaleContext& sale) {
    if (sale.linkDue && sale.replayFrom)
        sale.beforeReply = sale.replayFrom;
    else
        sale.beforeReply = CurrentItem(sale);
}

void ConfirmArticleSales(SaleContext& sale) {
    sale.unconfirmed.clear();
    sale.beforeReply.reset();
}

void ConfirmEarlierArticleSales(SaleContext& sale, uint64_t before) {
    // Bookings numbered below `before` are confirmed; later ones stay open.
    std::erase_if(sale.unconfirmed,
                  [before](const OpenBooking& open) { return open.number < before; });
}

SaleOutcome RefuseArticleSales(ArticleTable* table, SaleContext& sale, int ecr) {
    SaleOutcome outcome;
    std::vector<OpenBooking> taken;
    taken.swap(sale.unconfirmed);
    // Latest first, each by the table's own path the other way round.
    for (auto open = taken.rbegin(); table && open != taken.rend(); ++open) {
        // Each booking is made again with the opposite direction, so a void is sold again and a
        // sale is voided.
        auto written = table->BookAnswered(open->record, open->qty, ecr, !open->reverse);
        if (auto* booking = std::get_if<SaleBooking>(&written))
            outcome.Bookings.push_back(std::move(*booking));
        else if (!outcome.Error)
            outcome.Error = std::get<FileError>(std::move(written));
    }
    if (sale.beforeReply) {
        const SaleItem& item = *sale.beforeReply;
        sale.chain = item.chain;
        sale.chainFirstCode = item.chainFirstCode;
        sale.itemPrefix = item.itemPrefix;
        sale.keyLetter = item.keyLetter;
        sale.quantity = item.quantity;
        sale.itemOpen = item.itemOpen;
        sale.itemShown = item.itemShown;
        sale.chainPartLast = item.chainPartLast;
        sale.beforeReply.reset();
    }
    sale.replayFrom.reset();
    sale.salePending = false;
    sale.linkCode.clear();
    // The register is in error and its operator keys again from what it
    // shows: keys it typed behind the refused reply were never answered,
    // and answering them later would sell what nobody is looking at.
    sale.heldKeys.clear();
    // The chain keeps only the rows already booked, and the refused entry is dropped.
    EndOpenSaleChain(sale);
    return outcome;
}
