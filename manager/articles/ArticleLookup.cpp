#include "articles/ArticleLookup.h"

#include "articles/ArticleTable.h"
#include "articles/CodePages.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr std::size_t MostCodeDigits = 14;
constexpr std::size_t ResultTextSize = 15;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string DigitsOnly(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (IsDigit(c) && digits.size() < MostCodeDigits) digits += c;
    return digits;
}

bool HasSignificantDigit(std::string_view code) {
    return code.find_first_of("123456789") != std::string_view::npos;
}

template <typename Int> Int Saturated(double value) {
    if (!(value > static_cast<double>(std::numeric_limits<Int>::min())))
        return std::numeric_limits<Int>::min();
    if (!(value < static_cast<double>(std::numeric_limits<Int>::max())))
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(std::llround(value));
}

ArticleLookupResult ReadArticle(const ArticleTable& table, uint32_t record) {
    ArticleLookupResult article;
    article.record = record;
    article.code = std::string(table.Text(record, BarCodeField).substr(0, ResultTextSize));
    // The description goes to the register through the character table,
    // which knows the station's characters, not the table's code page.
    article.name = StationText(table.File().Field(record, NameField).substr(0, ResultTextSize),
                               table.CodePage());
    article.price = Saturated<int32_t>(table.Number(record, PriceField));
    article.major = Saturated<int16_t>(table.Number(record, MajorField));
    article.majorPlu = table.Logical(record, MajorPluField);
    article.internal = table.Logical(record, InternalField);
    article.link = std::string(table.Text(record, LinkField).substr(0, ResultTextSize));
    return article;
}

// The code a link names is added like a keyed code, when it could be one.
void InsertMissingLink(ArticleTable& table, const std::string& link) {
    if (link.size() > MostCodeDigits || DigitsOnly(link) != link || !HasSignificantDigit(link))
        return;
    auto inserted = table.InsertArticle(link);
    if (auto* error = std::get_if<FileError>(&inserted)) table.AddNotice(error->Describe());
}

// Steps 3a to 3c: an in-store code carries a value in digits 8 to 12 and is
// searched with digits 8 to 13 zeroed. False when a keyed quantity other
// than 1 comes with it.
bool TakeInStoreValue(SaleContext& sale) {
    if (sale.keyDigits.size() != 13 || sale.keyDigits[0] != '2') return true;
    if (!sale.qtyText.empty() &&
        KeyedNumber(std::string_view(sale.qtyText).substr(0, sale.qtyText.size() - 1)) != 1.0)
        return false;
    sale.embeddedValue = sale.keyDigits.substr(7, 5);
    sale.keyDigits.replace(7, 6, "000000");
    return true;
}

} // namespace

double KeyedNumber(std::string_view text) {
    std::size_t end = 0;
    if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
    bool point = false;
    while (end < text.size() && (IsDigit(text[end]) || (text[end] == '.' && !point))) {
        point = point || text[end] == '.';
        ++end;
    }
    const std::string number(text.substr(0, end));
    char* parsedEnd = nullptr;
    const double value = std::strtod(number.c_str(), &parsedEnd);
    return std::isfinite(value) ? value : 0.0;
}

bool LookupArticle(ArticleTable* table, SaleContext& sale, ArticleLookupResult& result) {
    sale.keyDigits = DigitsOnly(sale.keyDigits);
    sale.embeddedValue.clear();
    // "000" has no code in it at all: nothing to look up, nothing to add.
    if (!HasSignificantDigit(sale.keyDigits)) return false;
    if (!TakeInStoreValue(sale)) return false;
    if (!table) return false;
    std::string code = sale.keyDigits;
    for (int linksFollowed = 0;; ++linksFollowed) {
        const auto record = table->FindCode(code);
        if (!record) {
            if (linksFollowed == 0) {
                auto inserted = table->InsertArticle(code);
                if (auto* error = std::get_if<FileError>(&inserted))
                    table->AddNotice(error->Describe());
            } else {
                // The linked article is the one the operator must complete;
                // the code keyed is in the table already.
                InsertMissingLink(*table, code);
            }
            return false;
        }
        result = ReadArticle(*table, *record);
        if (result.major > 0 && result.price >= 0) {
            // An in-store code's value cannot be turned into a quantity of an
            // article without a price: it is not sold from the table.
            return sale.embeddedValue.empty() || result.price != 0;
        }
        if (result.link.empty() || result.link == "0" || result.link == result.code ||
            linksFollowed == MostLinksFollowed)
            return false;
        code = result.link;
    }
}
