#pragma once

#include "articles/SaleContext.h"

#include <cstdint>
#include <string>
#include <string_view>

class ArticleTable;

// The article a look-up found, as the sale dialogue sends it.
struct ArticleLookupResult {
    std::string code; // at most 15 characters
    std::string name; // at most 15 characters, in the station's characters
    int32_t price = 0;
    int16_t major = 0;
    bool majorPlu = false;
    bool internal = false;
    std::string link;    // at most 15 characters
    uint32_t record = 0; // the row's bookmark
};

// Links followed from the code keyed before a look-up gives up: a cycle of
// articles none of which can be sold ends here.
constexpr int MostLinksFollowed = 10;

// The on-line look-up of `sale.keyDigits` (cleaned in place: digits only, at
// most 14, an in-store code's value part zeroed into `sale.embeddedValue`).
// True: `result` holds a sellable article. False: nothing sellable; a code
// not in the table has been added to it (NAME one blank, major 0) so that
// the operator can complete it. With no table every code is not found.
bool LookupArticle(ArticleTable* table, SaleContext& sale, ArticleLookupResult& result);

// A keyed number as the register's quantity keys give it: a sign, digits and
// a decimal point; reading stops at the first other character, and text with
// no number reads as 0.
double KeyedNumber(std::string_view text);
