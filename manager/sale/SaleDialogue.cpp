#include "sale/SaleDialogue.h"

#include "articles/ArticleLookup.h"
#include "image/CharacterTable.h"
#include "sale/DepartmentKeys.h"
#include "sale/QuoteDescription.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::size_t MostCodeDigits = 14;
// Codes below this are the register's own PLUs.
constexpr int FirstArticleCode = 3501;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A code's characters from its first digit 1 to 9 on, at most 14.
std::string CodeFrom(std::string_view text) {
    const std::size_t start = text.find_first_of("123456789");
    if (start == std::string_view::npos) return {};
    return std::string(text.substr(start, MostCodeDigits));
}

void Append(SaleStep& step, SaleOutcome outcome) {
    for (SaleBooking& booking : outcome.Bookings)
        step.booked.Bookings.push_back(std::move(booking));
    if (outcome.Error && !step.booked.Error) step.booked.Error = std::move(outcome.Error);
}

void AppendKeys(SaleContext& sale, const std::string& keys) {
    sale.outMsg += keys;
    sale.outputText += keys;
}

// The key part of an article's answer: sign, keyed quantity, price and key.
std::string ArticleKeys(SaleContext& sale, const ArticleLookupResult& article) {
    std::string keys;
    if (sale.negate) keys += "-", sale.itemPrefix += "-";
    keys += sale.qtyText;
    sale.itemPrefix += sale.qtyText;
    if (article.majorPlu || article.major > 16) {
        sale.keyLetter = "I";
        if (!article.internal) keys += sale.priceText + "L";
        keys += std::to_string(article.major);
    } else {
        keys += sale.priceText;
        // "F" and the letter together: a repeat of the article ('I' alone)
        // must press the same key as the sale itself.
        sale.keyLetter = DepartmentKey(article.major);
    }
    return keys + sale.keyLetter;
}

// The quantity the article is sold in: 1, the keyed quantity, or for an
// in-store code its value over the price (the look-up answers one only for
// an article with a price).
SaleQuantity QuantityOf(const SaleContext& sale, const ArticleLookupResult& article) {
    if (!sale.embeddedValue.empty())
        return SaleQuantity::Ratio(std::atoll(sale.embeddedValue.c_str()), article.price);
    if (sale.qtyText.empty()) return SaleQuantity();
    return SaleQuantity::Keyed(std::string_view(sale.qtyText).substr(0, sale.qtyText.size() - 1));
}

void AnswerArticle(SaleContext& sale, const SaleServices& services,
                   const ArticleLookupResult& article) {
    // A link that leads back to an article of this chain would sell the same
    // articles over and over: the chain ends before it.
    if (sale.linkDue && InSaleChain(sale, article.record)) {
        EndSaleChain(sale);
        return;
    }
    sale.linkCode = article.link.substr(0, MostCodeDigits);
    sale.priceText = std::to_string(article.price);
    sale.quantity = QuantityOf(sale, article);
    if (!sale.embeddedValue.empty()) sale.priceText = sale.embeddedValue;
    if (sale.negate) sale.quantity = sale.quantity.Negated();
    StoreInSaleChain(sale, article.record);
    sale.itemPrefix.clear();
    static const CharacterTable blanks;
    const std::string quoted =
        QuoteDescription(article.name, services.characters ? *services.characters : blanks);
    sale.outMsg += "K" + quoted;
    sale.outputText += quoted.empty() ? "K" : "K\"" + ShownDescription(article.name) + "\"";
    AppendKeys(sale, ArticleKeys(sale, article));
    sale.itemShown = sale.itemOpen = true;
    if (sale.negate) sale.negate = sale.itemOpen = false;
    sale.salePending = true;
}

// The register sells the code as its own PLU. Nothing is booked for it: the
// station did not answer with an article. A chain being sold ends here.
void AnswerNotFound(SaleContext& sale) {
    std::string keys = "K";
    if (sale.negate) keys += "-", sale.itemPrefix += "-";
    keys += sale.qtyText;
    sale.itemPrefix += sale.qtyText;
    AppendKeys(sale, keys + sale.keyDigits + "I");
    sale.itemShown = sale.negate = false;
    sale.salePending = false;
    if (sale.chainNext || sale.chain.counter > 0) {
        sale.chain.counter = -sale.chain.counter;
        sale.chainNext = sale.chainReplay = false;
    }
}

void KeyedCode(SaleContext& sale, const SaleServices& services, std::string_view digits) {
    sale.keyDigits = CodeFrom(digits);
    sale.keyCode = sale.keyDigits.size() < 5 ? std::atoi(sale.keyDigits.c_str()) : 10000;
    if (sale.keyCode >= FirstArticleCode) {
        BuildArticleReply(sale, services);
    } else if (sale.linkDue) {
        // A link to one of the register's own PLUs: the register was not
        // asked to sell it, so its last item stays the one before, and the
        // chain ends there.
        EndSaleChain(sale);
    } else {
        sale.itemOpen = sale.itemShown = false;
    }
}

// 'I' alone: one more of the article just sold, or the whole chain again.
void RepeatItem(SaleContext& sale, const SaleServices& services, SaleStep& step) {
    if (!sale.quantity.IsWhole()) {
        KeyedCode(sale, services, "");
        return;
    }
    if (!sale.itemShown || !sale.itemOpen) return;
    sale.token.clear();
    sale.tokenTail.clear();
    if (sale.chain.counter != 0) {
        sale.replayFrom = CurrentItem(sale);
        sale.outMsg = "K";
        sale.chainNext = true;
        sale.chain.counter = 0;
        sale.linkCode = sale.chainFirstCode;
        sale.itemPrefix = "1*";
    } else {
        sale.quantity = SaleQuantity::Whole(1);
        Append(step, RecordArticleSale(services.table, sale, services.ecr, sale.quantity));
        AppendKeys(sale, sale.keyLetter);
    }
}

// A void's replay of the chain is owed and none of it has been played yet.
bool ReplayNotBegun(const SaleContext& sale) {
    return sale.chainNext && sale.chainReplay && sale.chain.counter == 0;
}

// 'L' alone: the last item voided; a chain is sold again with the other sign.
void VoidItem(SaleContext& sale, const SaleServices& services, SaleStep& step) {
    if (!sale.itemShown) {
        // The register's last item is a linked article its chain took back
        // (or sold again) whole: voided alone it would split the chain on
        // the register, with nothing here to book. The void is answered
        // with a clear, which the register carries out instead. So is a
        // void typed while the chain's replay for an earlier one is still
        // owed: the replay takes the chain back, and this void alone would
        // take the linked article, which is then the register's last item.
        if (sale.chainPartLast || ReplayNotBegun(sale)) {
            sale.outMsg = "K";
            sale.token.clear();
            sale.tokenTail.clear();
        }
        return;
    }
    if (sale.chain.counter != 0) {
        sale.replayFrom = CurrentItem(sale);
        sale.outMsg = "K";
        sale.token.clear();
        sale.tokenTail.clear();
        sale.chainNext = sale.chainReplay = true;
        sale.chain.counter = 0;
        sale.linkCode = sale.chainFirstCode;
        // An empty prefix (a plain scan) flips to "-" too: the replay must
        // take the chain back, not sell it a second time.
        if (!sale.itemPrefix.empty() && sale.itemPrefix[0] == '-')
            sale.itemPrefix.erase(0, 1);
        else
            sale.itemPrefix.insert(0, "-");
    } else {
        Append(step, ReverseArticleSale(services.table, sale, services.ecr, sale.quantity));
    }
    sale.itemShown = false;
}

// A scanned code between double quotes; the closing quote ends the token.
void ScannedCode(SaleContext& sale, const SaleServices& services, std::size_t& tokenLength) {
    const std::size_t open = tokenLength - 1;
    std::size_t close = sale.inText.find('"', open + 1);
    tokenLength = close == std::string::npos ? sale.inText.size() : close + 1;
    if (close == std::string::npos) close = sale.inText.size();
    sale.keyDigits = CodeFrom(std::string_view(sale.inText).substr(open + 1, close - open - 1));
    if (!sale.keyDigits.empty()) {
        BuildArticleReply(sale, services);
        return;
    }
    // A scan with no digit 1 to 9 names no article and no PLU: the register
    // is told to clear it (left to itself it would look for the code among
    // its own PLUs), and its last item stays what it was.
    sale.qtyText.clear();
    sale.clearQty = true;
    sale.negate = false;
    sale.token.clear();
    sale.tokenTail.clear();
    AppendKeys(sale, "K");
}

void ClearItem(SaleContext& sale) {
    sale.qtyText.clear();
    sale.clearQty = true;
    sale.negate = sale.itemOpen = sale.itemShown = false;
}

void HandleToken(SaleContext& sale, const SaleServices& services, std::size_t& tokenLength,
                 SaleStep& step) {
    const char terminator = sale.token.back();
    const bool alone = sale.token.size() == 1;
    // Keys that sell something (or close the receipt) give the register
    // another last item; a quantity, a sign or a clear leave it.
    if (terminator != '.' && terminator != '*' && terminator != '-' && terminator != 'K' &&
        !(terminator == 'L' && alone))
        sale.chainPartLast = false;
    switch (terminator) {
    case '.':
        sale.clearQty = false;
        sale.qtyText = sale.inText;
        sale.itemShown = false;
        break;
    case '"':
        ScannedCode(sale, services, tokenLength);
        break;
    case '*':
        sale.clearQty = false;
        sale.qtyText += sale.inText;
        sale.qtyText.erase(sale.qtyText.find('*') + 1);
        sale.itemShown = false;
        break;
    case '-':
        if (alone && !sale.percentKey) sale.negate = true;
        sale.itemShown = false;
        break;
    case 'I':
        if (alone)
            RepeatItem(sale, services, step);
        else
            KeyedCode(sale, services,
                      std::string_view(sale.token).substr(0, sale.token.size() - 1));
        break;
    case 'K':
        ClearItem(sale);
        sale.salePending = sale.chainNext = sale.chainReplay = false;
        sale.linkCode.clear();
        sale.tokenTail.clear();
        break;
    case 'L':
        if (alone)
            VoidItem(sale, services, step);
        else
            ClearItem(sale);
        break;
    default:
        ClearItem(sale);
    }
}

} // namespace

std::size_t SplitToken(SaleContext& sale) {
    sale.inText.insert(0, sale.pendingDigits);
    sale.pendingDigits.clear();
    std::size_t end = 0;
    while (end < sale.inText.size() && IsDigit(sale.inText[end]))
        ++end;
    if (end == sale.inText.size()) {
        sale.pendingDigits = sale.inText;
        sale.inText.clear();
        sale.token.clear();
        return 0;
    }
    sale.token = sale.inText.substr(0, end + 1);
    return end + 1;
}

SaleStep HandleTokens(SaleContext& sale, const SaleServices& services) {
    SaleStep step;
    // Keys that are not the chain's own linked article end a chain still
    // waiting for it: what they sell is a sale of its own. A void typed
    // before the replay that takes the chain back has begun does not: it is
    // answered with a clear, and the replay goes ahead.
    if (!sale.linkDue && !(ReplayNotBegun(sale) && sale.inText == "L")) EndOpenSaleChain(sale);
    KeepItemBeforeReply(sale);
    std::size_t tokenLength = sale.token.size();
    while (tokenLength > 0) {
        const char terminator = sale.token.back();
        HandleToken(sale, services, tokenLength, step);
        sale.percentKey = terminator == '%';
        const std::string taken = sale.inText.substr(0, tokenLength);
        sale.inText.erase(0, tokenLength);
        // The keys of the token go after the reply built from it; a token
        // that built nothing waits in the tail for the next reply.
        if (!sale.outMsg.empty())
            AppendKeys(sale, sale.token.empty() ? std::string() : taken);
        else
            sale.tokenTail += taken;
        sale.token.clear();
        tokenLength = SplitToken(sale);
    }
    if (!sale.outMsg.empty()) {
        const std::size_t digits = sale.tokenTail.find_first_not_of("0123456789");
        sale.tokenTail.erase(0, digits == std::string::npos ? sale.tokenTail.size() : digits);
        sale.outMsg = sale.tokenTail + sale.outMsg;
        sale.outputText = sale.tokenTail + sale.outputText;
        step.send = true;
    }
    if (sale.clearQty) sale.qtyText.clear();
    sale.linkDue = false;
    return step;
}

bool ClearsOrVoids(std::string_view keys) {
    bool digits = false;
    for (std::size_t at = 0; at < keys.size(); ++at) {
        const char c = keys[at];
        if (c == '"') {
            // Whatever a scanned code holds is the code.
            at = std::min(keys.find('"', at + 1), keys.size());
        } else if (c == 'K' || (c == 'L' && !digits)) {
            return true;
        }
        digits = IsDigit(c);
    }
    return false;
}

bool HoldKeys(SaleContext& sale, const std::string& keys) {
    if (!sale.chainNext && sale.heldKeys.empty()) return false;
    if (ClearsOrVoids(keys)) {
        sale.heldKeys.clear();
        return false;
    }
    sale.heldKeys.push_back(keys);
    return true;
}

std::optional<std::string> KeysDue(SaleContext& sale, bool linkNow) {
    if (sale.salePending) return std::nullopt;
    if (sale.chainNext) {
        if (!linkNow) return std::nullopt;
        sale.chainNext = false;
        sale.linkDue = true;
        return sale.itemPrefix + sale.linkCode + "I";
    }
    if (sale.heldKeys.empty()) return std::nullopt;
    std::string keys = std::move(sale.heldKeys.front());
    sale.heldKeys.pop_front();
    return keys;
}

void BuildArticleReply(SaleContext& sale, const SaleServices& services) {
    ArticleLookupResult article;
    if (LookupArticle(services.table, sale, article))
        AnswerArticle(sale, services, article);
    else
        AnswerNotFound(sale);
    sale.token.clear();
    sale.tokenTail.clear();
    sale.qtyText.clear();
    sale.clearQty = true;
}
