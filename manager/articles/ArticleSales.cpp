#include "articles/ArticleSales.h"

namespace {

constexpr int LastChainEntry = ArticleSaleChain::Entries - 1;

void Take(std::variant<SaleBooking, FileError> written, SaleOutcome& outcome) {
    if (auto* booking = std::get_if<SaleBooking>(&written))
        outcome.Bookings.push_back(std::move(*booking));
    else if (!outcome.Error)
        outcome.Error = std::get<FileError>(std::move(written));
}

} // namespace

void StoreInSaleChain(SaleContext& sale, uint32_t record) {
    ArticleSaleChain& chain = sale.chain;
    if (chain.counter < 0) chain.counter = 0;
    if (chain.counter > LastChainEntry) chain.counter = LastChainEntry;
    if (chain.counter == 0) {
        chain.bookmarks.fill(std::nullopt);
        sale.chainFirstCode = sale.keyDigits;
    }
    chain.bookmarks[static_cast<std::size_t>(chain.counter)] = record;
}

void CloseSaleChain(SaleContext& sale) {
    sale.chain.counter = -sale.chain.counter;
    sale.chainNext = false;
    if (sale.chainReplay) {
        sale.chainReplay = false;
        sale.itemOpen = false;
        sale.itemShown = false;
        sale.outMsg = "K";
    }
}

SaleOutcome RecordArticleSale(ArticleTable* table, SaleContext& sale, int ecr, double qty) {
    SaleOutcome outcome;
    ArticleSaleChain& chain = sale.chain;
    if (table && chain.counter >= 0 && chain.counter <= LastChainEntry) {
        if (const auto& record = chain.bookmarks[static_cast<std::size_t>(chain.counter)])
            Take(table->BookSale(*record, qty, ecr), outcome);
    }
    sale.salePending = false;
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

SaleOutcome ReverseArticleSale(ArticleTable* table, SaleContext& sale, int ecr, double qty) {
    SaleOutcome outcome;
    ArticleSaleChain& chain = sale.chain;
    chain.counter = -chain.counter;
    for (int entry = 0; table && entry <= chain.counter && entry <= LastChainEntry; ++entry)
        if (const auto& record = chain.bookmarks[static_cast<std::size_t>(entry)])
            Take(table->ReverseSale(*record, qty, ecr), outcome);
    chain.counter = 0;
    return outcome;
}
