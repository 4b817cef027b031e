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
// The Reports menu, then the chain each report runs through: the selection
// confirmed, the reads one after the other, the formatting at the end.
inline constexpr CommandCode TotalSalesReport = 3501;
inline constexpr CommandCode PluSalesReport = 3502;
inline constexpr CommandCode DepartmentsReport = 3503;
inline constexpr CommandCode CashiersReport = 3504;
inline constexpr CommandCode FormatTotalSales = 3511;
inline constexpr CommandCode FormatPluSales = 3512;
inline constexpr CommandCode FormatDepartments = 3513;
inline constexpr CommandCode FormatCashiers = 3514;
inline constexpr CommandCode ReadTotalSales = 3521;
inline constexpr CommandCode ReadPluSales = 3522;
inline constexpr CommandCode ReadDepartmentSales = 3523;
inline constexpr CommandCode ReadCashierSales = 3524;
inline constexpr CommandCode TotalsAfterOptions = 3531;
inline constexpr CommandCode CashiersAfterTenders = 3534;
inline constexpr CommandCode TotalsAfterTenders = 3541;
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
