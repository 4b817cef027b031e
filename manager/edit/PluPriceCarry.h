#pragma once

#include "image/EcrConfigImage.h"

#include <cstdint>
#include <string>
#include <vector>

// A new article price, by the article's bar code.
struct CodePrice {
    std::string Code;
    int64_t Price = 0; // minor units, as the article table holds it
};

// A price change of the article table carried to the image's PLUs whose bar
// code is the article's (leading zeros aside), for a Configure of PLU prices
// to take to the registers. A price that does not fit a PLU is left out.
// Gives the PLU numbers changed, in order.
std::vector<int> CarryPricesToPlus(EcrConfigImage& image, const std::vector<CodePrice>& prices);
