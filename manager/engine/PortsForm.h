#pragma once

#include "image/EcrFlags.h"

#include <array>
#include <cstdint>

#include <string>

// The model of `TPortsForm`: per register an edit box with the port name and
// a radio group with the baud choice (0 = 1200, 1 = 4800, 2 = 9600,
// 3 = 38400). The Station fills it (`SelectBaudRates`) and takes it back
// (`SavePorts`).
struct PortsForm {
    bool visible = false;
    std::array<std::string, EcrCount + 1> portText; // [1..8]
    std::array<int, EcrCount + 1> baudIndex{};      // [1..8]
    uint64_t raiseRequests = 0;                     // grows each time it is to come to the front
};
