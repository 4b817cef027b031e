#pragma once

#include <optional>
#include <string>

// What vemo-serve.service last told systemd of itself ("selling from
// shop.dbf; ports 1, 2 open; ..."), its state ("active"), read over the
// system bus; nothing where there is no systemd or no such unit.
struct ServiceState {
    std::string ActiveState;
    std::string StatusText;
};
std::optional<ServiceState> ReadServiceState(const char* unit = "vemo-serve.service");
