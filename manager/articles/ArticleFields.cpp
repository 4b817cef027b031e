/*
 * Checks a table's header against the article layout by position: at least eleven fields, each of
 * the first eleven of a type its role allows, and a bar-code field at least 14 characters wide.
 * The first mismatch is returned as text naming the field's number, its name, its role and the
 * type it needs; a fitting header gives empty text. Fields past the eleventh are not checked.
 */
#include "articles/ArticleFields.h"

namespace {

// These role names only appear in messages, indexed by field position.
const char* const BuiltFor[ArticleFieldCount] = {"BAR_CODE",  "NAME",     "PRICE",    "MAJOR",
                                                 "MAJOR_PLU", "INTERNAL", "SOLD_QTY", "STOCK_QTY",
                                                 "SOLD_AMT",  "LINK",     "MIN_STOCK"};

// Both 'N' and 'F' count as numeric, and the link field may be character or numeric.
bool TypeFits(int position, char type) {
    const bool numeric = type == 'N' || type == 'F';
    switch (position) {
    case BarCodeField:
    case NameField:
        return type == 'C';
    case MajorPluField:
    case InternalField:
        return type == 'L';
    case LinkField:
        return type == 'C' || numeric;
    default:
        return numeric;
    }
}

const char* TypeWords(int position) {
    switch (position) {
    case BarCodeField:
    case NameField:
        return "character";
    case MajorPluField:
    case InternalField:
        return "logical";
    case LinkField:
        return "character or numeric";
    default:
        return "numeric";
    }
}

} // namespace

std::string CheckArticleFields(const DbfHeader& header) {
    if (header.Fields.size() < ArticleFieldCount)
        return "the table has " + std::to_string(header.Fields.size()) +
               " fields; an article table has at least 11";
    for (int i = 0; i < ArticleFieldCount; ++i) {
        const DbfField& field = header.Fields[static_cast<std::size_t>(i)];
        if (!TypeFits(i, field.Type))
            return "field " + std::to_string(i + 1) + " (" + field.Name + ", used as " +
                   BuiltFor[i] + ") is of type " + field.Type + " but must be " + TypeWords(i);
    }
    // Fourteen characters are the longest code the station keys.
    if (header.Fields[BarCodeField].Width < 14)
        return "the bar-code field " + header.Fields[BarCodeField].Name +
               " must hold 14 characters";
    return {};
}
