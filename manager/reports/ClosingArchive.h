#pragma once

#include "common/FileError.h"
#include "reports/ReportFigures.h"

#include <cstdint>
#include <variant>
#include <vector>

// Where the station keeps what its reports read, each register apart, and
// which of them closed a register's day. The engine works without one (its
// tests, a library caller); given one, no report enables Zeroize before the
// archive holds it, and no register is zeroed before its closing is kept.
class ClosingArchive {
  public:
    virtual ~ClosingArchive() = default;
    // A report as it was read: its number in the archive.
    virtual std::variant<int64_t, FileError> KeepReport(const ArchivedReport& report) = 0;
    // The closing of report `report` for `registers` (some or all of its
    // registers), kept before they are sent the zero message.
    virtual std::variant<std::vector<ClosingNumber>, FileError>
    KeepClosing(int64_t report, const std::vector<int>& registers) = 0;
};
