#pragma once

#include <cstdint>

// Values of a register's `transferState`: which reader takes its next data
// block. A full read ("All Data") walks the phases ending in 10.
namespace ReaderPhase {
inline constexpr int32_t Idle = 0;
inline constexpr int32_t Programming = 1;
inline constexpr int32_t FirstReadPhase = 11;  // this and above: taking part in a read
inline constexpr int32_t TypeOptions = 100;
inline constexpr int32_t TypeModel = 200;
inline constexpr int32_t MemoryCheck = 300;
inline constexpr int32_t Plu = 1000;
inline constexpr int32_t PluFull = 1010;
inline constexpr int32_t Departments = 1500;
inline constexpr int32_t DepartmentsFull = 1510;
inline constexpr int32_t Tenders = 1800;
inline constexpr int32_t TendersFull = 1810;
inline constexpr int32_t Cashiers = 2000;
inline constexpr int32_t CashiersFull = 2010;
inline constexpr int32_t Header = 2500;
inline constexpr int32_t HeaderFull = 2510;
inline constexpr int32_t Messages = 3000;
inline constexpr int32_t MessagesFull = 3010;
inline constexpr int32_t VatOptions = 3500;
inline constexpr int32_t Totals = 4000;
inline constexpr int32_t PluVerify = 5000;
} // namespace ReaderPhase
