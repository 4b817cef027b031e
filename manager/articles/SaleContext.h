#pragma once

#include "articles/ArticleSaleChain.h"
#include "articles/SaleQuantity.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// A booking made for something the register was told and has not yet shown
// it carried out: taken back if the register refuses it.
struct OpenBooking {
    uint32_t record = 0;
    SaleQuantity qty;
    bool reverse = false; // a void, not a sale
    uint64_t number = 0;  // in the order the register's bookings were made
};

// What the dialogue knows of the register's last item. It is kept when the
// register's keys are taken up, so that a reply the register then refuses
// leaves the station where it leaves the register.
struct SaleItem {
    ArticleSaleChain chain;
    std::string chainFirstCode;
    std::string itemPrefix;
    std::string keyLetter;
    SaleQuantity quantity;
    bool itemOpen = false;
    bool itemShown = false;
    bool chainPartLast = false;
};

// What the on-line sale keeps per register between its messages: the keys
// being taken apart, the article being sold and its sale chain. One lives in
// each register's context.
struct SaleContext {
    std::string inText;         // the message being handled
    std::string pendingDigits;  // digits of a message that held nothing else
    std::string token;          // the token being handled
    std::string tokenTail;      // keys received before the reply was started
    std::string outMsg;         // the reply to send; empty = nothing
    std::string outputText;     // the reply as the "Output" line shows it
    std::string keyDigits;      // the code to look up, at most 14 characters
    int keyCode = 0;            // value of a short keyed code (register PLU)
    std::string linkCode;       // link of the article last looked up
    std::string chainFirstCode; // code of the chain's first article
    std::string priceText;      // price sent with the article
    std::string embeddedValue;  // the 5-digit value of an in-store code
    std::string qtyText;        // quantity keyed before '*', ending in '*'
    std::string itemPrefix;     // sign and quantity replayed on linked articles
    SaleQuantity quantity;      // quantity of the article answered
    std::string keyLetter;      // department or PLU key of the article answered

    bool clearQty = false;
    bool percentKey = false;
    bool negate = false;
    bool itemOpen = false;
    bool itemShown = false;
    bool salePending = false; // book the answered article at the next message
    bool chainNext = false;   // a linked article is sold next
    bool chainReplay = false; // the chain is being sold again (a void)
    bool linkDue = false;     // the keys handled are the chain's linked article
    // The register's last item is the end of a chain taken back or sold
    // again as a whole by a void, or an item booked on a table since
    // closed: its void key must not take it back alone.
    bool chainPartLast = false;
    // The register's ready after the station's last message was answered
    // with a lone CR: only then does it know the message is whole, and it
    // carries it out or refuses it with "E" after that exchange. A booking
    // stays open until the register says something after it.
    bool messageClosed = false;
    // A reply booked as it went (a repeat, a void) is out, and the
    // register's ready after it has not come yet.
    bool replyOut = false;
    // A reply of any kind is out (booking nothing too), and that ready has
    // not come yet.
    bool anyReplyOut = false;

    // Messages of keys that start another article, typed while the chain
    // still owed its linked article: they wait, oldest first, until the
    // chain is sold to its end.
    std::deque<std::string> heldKeys;

    ArticleSaleChain chain;

    // Bookings since the register was last ready, and its last item before
    // the keys now being answered.
    std::vector<OpenBooking> unconfirmed;
    uint64_t bookingsMade = 0; // the number the next open booking gets
    std::optional<SaleItem> beforeReply;
    // The last item as it was when a void or a repeat began to sell a chain
    // again: a refusal during the replay returns there, not to its middle.
    std::optional<SaleItem> replayFrom;
};
