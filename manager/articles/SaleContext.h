#pragma once

#include "articles/ArticleSaleChain.h"

#include <string>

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
    double quantity = 1.0;      // quantity of the article answered
    std::string keyLetter;      // department or PLU key of the article answered

    bool clearQty = false;
    bool percentKey = false;
    bool negate = false;
    bool itemOpen = false;
    bool itemShown = false;
    bool salePending = false; // book the answered article at the next message
    bool chainNext = false;   // a linked article is sold next
    bool chainReplay = false; // the chain is being sold again (a void)

    ArticleSaleChain chain;
};
