#include "edit/PluPriceCarry.h"

#include <limits>
#include <string_view>
#include <unordered_map>

namespace {

// A register keeps a short code padded with zeros; the table keeps codes as
// they were typed. Both are compared without their leading zeros.
std::string_view Significant(std::string_view code) {
    const std::size_t first = code.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : code.substr(first);
}

} // namespace

std::vector<int> CarryPricesToPlus(EcrConfigImage& image, const std::vector<CodePrice>& prices) {
    std::unordered_map<std::string_view, int64_t> byCode;
    for (const CodePrice& price : prices)
        if (!Significant(price.Code).empty()) byCode[Significant(price.Code)] = price.Price;
    std::vector<int> changed;
    for (int plu = 1; plu <= EcrLimits::MaxPlus; ++plu) {
        Plu& entry = image.Plus[plu];
        const auto found = byCode.find(Significant(entry.BarCode));
        if (entry.BarCode.empty() || found == byCode.end()) continue;
        const int64_t price = found->second;
        if (price < 0 || price > std::numeric_limits<int32_t>::max()) continue;
        if (entry.Price == static_cast<int32_t>(price)) continue;
        entry.Price = static_cast<int32_t>(price);
        changed.push_back(plu);
    }
    if (!changed.empty()) image.Modified = true;
    return changed;
}
