#pragma once

// The image of a full register on which every one of its 3500 PLUs has
// sold, with two decimals: what the report benchmarks lay out.
#include "SampleImage.h"

namespace bench {

inline auto SoldPluImage() {
    auto image = SampleImage();
    image->Model.AmountDecimals = 2;
    for (int n = 1; n <= 3500; ++n) {
        image->Plus[n].SoldQty = 1 + n % 13 * 0.25;
        image->Plus[n].SoldAmount = 100.0 * n + 37;
    }
    return image;
}

} // namespace bench
