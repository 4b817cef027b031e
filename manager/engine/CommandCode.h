#pragma once

#include <cstdint>

// What a menu item asks of the station. Menu handlers never talk to the
// registers: they queue one of these, and the dispatcher starts the work.
using CommandCode = uint16_t;

namespace Command {
inline constexpr CommandCode None = 0;
inline constexpr CommandCode SelectPorts = 1005;
inline constexpr CommandCode LoadConfFile = 3001;
inline constexpr CommandCode SaveConfFile = 3004;
inline constexpr CommandCode Abort = 7001;
inline constexpr CommandCode GetPlu = 7002;
inline constexpr CommandCode GetDepartments = 7003;
inline constexpr CommandCode GetCashiers = 7004;
inline constexpr CommandCode GetMessages = 7005;
inline constexpr CommandCode GetVatOptions = 7006;
inline constexpr CommandCode GetAllData = 7007;
inline constexpr CommandCode GetCurrencies = 7008;
inline constexpr CommandCode TransferFailed = 9000;
} // namespace Command
