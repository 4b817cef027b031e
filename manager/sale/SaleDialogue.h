#pragma once

#include "articles/ArticleSales.h"
#include "articles/SaleContext.h"

class ArticleTable;
class CharacterTable;

// What the dialogue works with besides the register's own sale context.
struct SaleServices {
    ArticleTable* table = nullptr; // none: every code is answered as not found
    const CharacterTable* characters = nullptr;
    int ecr = 1;
};

// What handling one message did: whether `outMsg` is to be sent to the
// register, and the bookings it made (a repeat or a void).
struct SaleStep {
    bool send = false;
    SaleOutcome booked;
};

// Takes the next token off `inText`: pending digits first, then everything up
// to and including the first character that is not a digit. A text of digits
// only is kept in `pendingDigits` for the next message. Returns the token's
// length, 0 when there is none.
std::size_t SplitToken(SaleContext& sale);

// Handles every token of the message in `inText` (SplitToken has been called
// for it) and builds the reply in `outMsg`. Unless the message is the sale
// chain's linked article (`linkDue`), a chain still open ends first. The
// register's last item as it stands is kept for a refusal of the reply.
SaleStep HandleTokens(SaleContext& sale, const SaleServices& services);

// Looks `keyDigits` up and appends the answer: the article's description,
// quantity, price and key; or, for a code with no sellable article, the code
// for the register to sell as its own PLU.
void BuildArticleReply(SaleContext& sale, const SaleServices& services);
