#pragma once

#include "image/SalesTotals.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

// What the archive keeps of a report: the figures of each register apart, as
// the report job parsed them before adding them up, and the text as saved.

enum class ReportKind { Totals, Plu, Departments, Cashiers };

// A tender line of the totals report. Foreign currencies count in their own
// decimals, the others in the register's.
struct TenderFigures {
    int Tender = 0; // tender-table entry, 1..8
    std::string Label;
    int Decimals = 2;
    int32_t Count = 0;
    double Amount = 0; // minor units
};

struct PluFigures {
    int Plu = 0; // 1-based, as the report numbers it
    std::string Code;
    std::string Name;
    int Dept = 0;       // 1-based
    double SoldQty = 0; // units, as the report prints them (three decimals)
    double SoldAmount = 0;
};

struct DepartmentFigures {
    int Dept = 0; // 1-based
    std::string Name;
    uint32_t SoldCount = 0;
    double SoldAmount = 0;
};

struct CashierFigures {
    int Cashier = 0; // 1..20
    std::string Name;
    double Gross = 0;
    double Negative = 0;
    double Net = 0;
    double Loan = 0;
    double Pickup = 0;
    double Cash = 0;
};

// One register's part of a report. Only the part of the report's kind is
// filled: totals (with tenders and hours) for a totals report, and so on.
struct EcrFigures {
    int Ecr = 0; // 1..8
    std::string Name;
    int AmountDecimals = 2;
    std::optional<SalesTotals> Totals;
    std::vector<TenderFigures> Tenders;
    std::vector<PluFigures> Plus;
    std::vector<DepartmentFigures> Departments;
    std::vector<CashierFigures> Cashiers;
};

struct ArchivedReport {
    ReportKind Kind = ReportKind::Totals;
    std::time_t Time = 0;
    std::vector<EcrFigures> Registers;
    // The report's text byte for byte as it was saved (lines ended by CR LF).
    std::string Text;
};

// The closing number a register got for a zeroed report.
struct ClosingNumber {
    int Ecr = 0;
    int64_t Closing = 0;
    bool operator==(const ClosingNumber&) const = default;
};
