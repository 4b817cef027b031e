#pragma once

#include "image/EcrModel.h"

#include <cstdint>

// The VAT codes an item may carry: one per rate, and one more (the exempt
// code) when bit 4 of VatFlags is set.
inline int64_t HighestVatCode(const EcrModel& model) {
    return model.VatCount + ((model.VatFlags & 16) ? 1 : 0);
}
