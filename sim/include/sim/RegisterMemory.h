#pragma once

#include "sim/CashierItem.h"
#include "sim/DepartmentItem.h"
#include "sim/ModelParameters.h"
#include "sim/PluItem.h"
#include "sim/RegisterOptions.h"
#include "sim/SalesCounters.h"
#include "sim/TenderItem.h"

#include <array>
#include <string>
#include <vector>

namespace vemo::sim {

// The register's memory as its firmware keeps it. Texts are held in the
// register's own character codes (bytes 32..130, the printable ASCII range
// maps to itself), never in the station's character set. Money is in minor
// units. These records are plain data: the emulator, its tests and the
// sample shop all fill and read them field by field.
struct RegisterMemory {
    std::string name = "ECR"; // up to 12 bytes, sent when signing on
    std::string password;     // empty: the register asks for none
    ModelParameters model;
    RegisterOptions options;
    std::vector<PluItem> plus; // index 0 is PLU 1
    std::array<DepartmentItem, 16> departments{};
    std::array<TenderItem, 8> tenders{};
    std::array<CashierItem, 20> cashiers{};
    std::array<std::string, 8> headerLines{};
    std::string trailerLine;
    std::array<std::string, 10> messages{};
    SalesCounters totals;

    // Makes the PLU table as long as the model says, keeping what fits.
    void resizeToModel() { plus.resize(model.pluCount); }
};

} // namespace vemo::sim
