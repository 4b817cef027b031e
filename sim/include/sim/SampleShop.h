#pragma once

#include "sim/RegisterMemory.h"

namespace vemo::sim {

// A small grocery as the demo registers hold it: named PLUs with prices and
// bar codes, departments, cashiers and a day's worth of sales.
class SampleShop {
  public:
    static RegisterMemory registerMemory(int registerNumber);
};

} // namespace vemo::sim
