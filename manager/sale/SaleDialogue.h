#pragma once

#include "articles/ArticleSales.h"
#include "articles/SaleContext.h"

#include <optional>
#include <string>
#include <string_view>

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

// True when the keys clear ('K') or void ('L' alone) what the register
// shows; a scanned code's characters are its code, and 'L' after digits
// enters a price.
bool ClearsOrVoids(std::string_view keys);

// Keys typed on the register while its sale chain owes its linked article,
// or while keys are already held behind it. They are held (true) unless they
// clear or void: the linked article is sold first, as the register's
// operator expects it beside its article before anything that follows (the
// next article, a total), and the held keys follow in the order they came.
// A clear or a void is handled now (false) and the held keys go: the
// operator has cleared or voided what the register shows, and the held keys
// were never answered there.
bool HoldKeys(SaleContext& sale, const std::string& keys);

// The keys to hand to the dialogue now, as if the register had typed them:
// the chain's linked article when it is due (`linkNow`: not at the message
// that booked the article before it), else, once nothing is waiting to be
// booked or sold, the oldest held keys.
std::optional<std::string> KeysDue(SaleContext& sale, bool linkNow);
