#pragma once

#include <cstdint>
#include <ostream>

struct EcrModel;

// A register's `transferState`: which reader takes its next data block, or
// that the register takes programming lines. The numbers are the ones the
// station has always shown and logged.
enum class ReaderPhase : int32_t {
    Idle = 0,
    Programming = 1,
    TypeOptions = 100,
    TypeModel = 200,
    MemoryCheck = 300,
    Plu = 1000,
    PluFull = 1010,
    Departments = 1500,
    DepartmentsFull = 1510,
    Tenders = 1800,
    TendersFull = 1810,
    // The tenders of a report's read, followed on the same request list by
    // the totals (ReportTenders) or the cashiers (CashierTenders).
    ReportTenders = 1820,
    CashierTenders = 1830,
    Cashiers = 2000,
    CashiersFull = 2010,
    Header = 2500,
    HeaderFull = 2510,
    Messages = 3000,
    MessagesFull = 3010,
    VatOptions = 3500,
    // The options of Total Sales, followed by its tenders and totals.
    ReportOptions = 3520,
    Totals = 4000,
    PluVerify = 5000,
};

// The register takes part in a read (any phase from the type read on).
inline bool IsReadPhase(ReaderPhase phase) {
    return static_cast<int32_t>(phase) > static_cast<int32_t>(ReaderPhase::Programming);
}

// The phase that takes over when a reader has its data: the next kind of a
// full read ("All Data", or the type read's three dumps), otherwise none.
// The order of a full read is kept here and nowhere else.
ReaderPhase NextReaderPhase(ReaderPhase done, const EcrModel& model);

inline std::ostream& operator<<(std::ostream& out, ReaderPhase phase) {
    return out << static_cast<int32_t>(phase);
}
