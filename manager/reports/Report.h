#pragma once

#include "image/EcrFlags.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The figures of a report as a table, one row per line item, each figure a
// plain number with "." as decimal point. The CSV form is written from it.
struct ReportTable {
    // What the text's header says, in rows of their own before the table:
    // the title, the date and time, the registers read with their names.
    std::vector<std::vector<std::string>> Preamble;
    std::vector<std::string> Header;
    std::vector<std::vector<std::string>> Rows;
};

// What the hourly sales chart draws: per hour of the day the receipts and
// the amount in minor units.
struct HourlySales {
    std::array<double, 24> Receipts{};
    std::array<double, 24> Amount{};
    int AmountDecimals = 2;
};

// A finished report. Every form of it (the memo, the text file, CSV, PDF,
// the command line's output) takes its content from here, so nothing
// formats a report twice.
struct Report {
    std::string Title;
    std::vector<std::string> Lines;
    // The key record that zeroes what the report shows on each register read.
    std::string ZeroCommand;
    // The registers that contributed: the ones zeroing addresses.
    EcrFlags Registers;
    ReportTable Table;
    std::optional<HourlySales> Hourly; // the totals report only
};

// The message that zeroes a register: the report's key record followed by
// the key that executes it. A report with nothing to zero sends nothing.
std::string ZeroMessage(const Report& report);
