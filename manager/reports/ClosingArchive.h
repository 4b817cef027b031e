#pragma once

#include "common/FileError.h"
#include "reports/ReportFigures.h"

#include <cstdint>
#include <optional>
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
    // The registers of report `report` (some or all of them) about to be
    // sent the zero message, kept before it goes out.
    virtual std::optional<FileError> KeepClosingDue(int64_t report,
                                                    const std::vector<int>& registers) = 0;
    // A register that has taken the whole zero message: its closing, and
    // the closing's number.
    virtual std::variant<int64_t, FileError> KeepZeroed(int64_t report, int ecr) = 0;
    // A register whose zero message was withdrawn before it took it whole:
    // it was not zeroed, and its closing due gets no number. An archive that
    // is not told numbers the closing due as taken.
    virtual std::optional<FileError> KeepWithdrawn(int64_t, int) { return std::nullopt; }
};
