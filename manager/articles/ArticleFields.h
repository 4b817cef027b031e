#pragma once

#include "articles/DbfHeader.h"

#include <string>

// The article table's fields by position: the station never goes by their
// names, so a table whose fields are named otherwise works as long as the
// order and the types are these.
enum ArticleField : int {
    BarCodeField = 0, // BAR_CODE, character
    NameField,        // NAME, character
    PriceField,       // PRICE, numeric
    MajorField,       // MAJOR, numeric
    MajorPluField,    // MAJOR_PLU, logical
    InternalField,    // INTERNAL, logical
    SoldQtyField,     // SOLD_QTY, numeric
    StockQtyField,    // STOCK_QTY, numeric
    SoldAmtField,     // SOLD_AMT, numeric
    LinkField,        // LINK, character (numeric accepted)
    MinStockField,    // MIN_STOCK, numeric
    ArticleFieldCount
};

// Why the table's fields do not fit the article layout, or empty when they do.
std::string CheckArticleFields(const DbfHeader& header);

// A set of fields as bits, field n at bit n (fields past 63 share bit 63).
using FieldMask = unsigned long long;
inline FieldMask FieldBit(std::size_t field) {
    return 1ULL << (field < 63 ? field : 63);
}
