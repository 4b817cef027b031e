#pragma once

#include "articles/ArticleTable.h"
#include "articles/SaleContext.h"

#include <optional>
#include <vector>

// What a booking or a void wrote, and the first write that failed.
struct SaleOutcome {
    std::vector<SaleBooking> Bookings;
    std::optional<FileError> Error;
};

// Puts the row a look-up answered with into the register's sale chain: a
// closed chain starts again at entry 0, and a new chain forgets the rows of
// the last one, so that only rows answered in this sale can be booked.
void StoreInSaleChain(SaleContext& sale, uint32_t record);

// True when the row is among the chain's entries booked so far: a link that
// leads back to one of them would sell the same articles round and round.
bool InSaleChain(const SaleContext& sale, uint32_t record);

// Closes the chain: nothing more is sold from it until the next article.
// During a replay (a void of the chain) the register's item is cleared with
// "K".
void CloseSaleChain(SaleContext& sale);

// The chain's linked article is not to be sold after all (the link is the
// register's own PLU, or leads back into the chain): the chain closes at its
// last booked entry, as it would have after it.
void EndSaleChain(SaleContext& sale);

// Something other than the chain's linked article has come from the
// register (its keys, a refusal): a chain still waiting for its next
// article ends at its last booked entry, and the next article starts a
// chain of its own.
void EndOpenSaleChain(SaleContext& sale);

// Books `qty` of the row at the chain's current entry, then moves the chain
// on: to the linked article while the article has a link and fewer than 10
// were chained, else the chain closes. An entry that no look-up filled books
// nothing. `ecr` is the register, for the journal.
SaleOutcome RecordArticleSale(ArticleTable* table, SaleContext& sale, int ecr,
                              const SaleQuantity& qty);

// Takes back `qty` of every row of the closed chain; a chain still open
// takes nothing back.
SaleOutcome ReverseArticleSale(ArticleTable* table, SaleContext& sale, int ecr,
                               const SaleQuantity& qty);

// The register's keys are about to be answered: its last item as it stands
// is kept for a refusal.
void KeepItemBeforeReply(SaleContext& sale);
// What the dialogue knows of the register's last item now.
SaleItem CurrentItem(const SaleContext& sale);

// The register is ready again or types its next keys: what it was told is
// carried out, and no booking made for it is taken back any more.
void ConfirmArticleSales(SaleContext& sale);
// The open bookings made before the one numbered `before` are carried out
// (the register asked for more after their message and was given it); the
// newer stay open.
void ConfirmEarlierArticleSales(SaleContext& sale, uint64_t before);

// The register refused what it was told ('E' or 'G'): the answered sale is
// not booked, the bookings made for it since the register was last ready
// are taken back (journalled as any booking), its last item is the one it
// had before, a chain being sold ends, and keys held behind the chain are
// dropped.
SaleOutcome RefuseArticleSales(ArticleTable* table, SaleContext& sale, int ecr);
