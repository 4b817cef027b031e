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

// Closes the chain: nothing more is sold from it until the next article.
// During a replay (a void of the chain) the register's item is cleared with
// "K".
void CloseSaleChain(SaleContext& sale);

// Books `qty` of the row at the chain's current entry, then moves the chain
// on: to the linked article while the article has a link and fewer than 10
// were chained, else the chain closes. An entry that no look-up filled books
// nothing. `ecr` is the register, for the journal.
SaleOutcome RecordArticleSale(ArticleTable* table, SaleContext& sale, int ecr, double qty);

// Takes back `qty` of every row of the closed chain; a chain still open
// takes nothing back.
SaleOutcome ReverseArticleSale(ArticleTable* table, SaleContext& sale, int ecr, double qty);
