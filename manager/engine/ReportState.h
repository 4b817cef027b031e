#pragma once

#include "common/StationClock.h"
#include "image/CashierTotals.h"
#include "image/EcrFlags.h"
#include "reports/Report.h"
#include "reports/ReportFigures.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// What the Reports tab shows and what zeroing needs: the last report, the
// registers it came from, the two buttons, and the zero messages on their way.
struct ReportState {
    std::optional<Report> current;
    // The registers the last report read; zeroing addresses these and clears
    // each flag it uses.
    EcrFlags reportEcr;
    bool saveEnabled = false;
    bool zeroEnabled = false;
    std::string savedPath; // where the report was last saved
    // The registers chosen that the last report holds nothing of: off line
    // when its chain started, or lost during it.
    EcrFlags notRead;

    // While a report's chain of reads runs: the registers that have given
    // every read so far (the only ones read further), and those whose net
    // total the options read has added.
    EcrFlags chainEcr;
    EcrFlags netTotalFrom;

    // The cashier read adds into this while a cashier report runs; it exists
    // from the start of that read to the end of its report.
    std::unique_ptr<CashierTotals> cashierTotals;

    // Each register's own figures of the running chain, kept apart from the
    // sums the report prints so that the archive holds every register's day.
    struct Part {
        bool gathering = false;
        uint64_t salesAtStart = 0; // the register's `salesHeard` then
        EcrFigures figures;
        CashierTotals cashiers;
    };
    OneBasedArray<Part, EcrCount> parts;

    // The last report's number in the archive, once the archive took it;
    // why it did not, when it refused (Zeroize stays off while it does).
    std::optional<int64_t> archived;
    std::string archiveProblem;
    // The closing numbers the last zeroing gave the registers that took it,
    // and how many zeroings have given one in this run.
    std::vector<ClosingNumber> closings;
    uint64_t closingsKept = 0;

    // Zero messages handed to registers and not yet taken: the message and
    // the moment it is withdrawn if the register has not taken it by then.
    std::string zeroMessage;
    OneBasedArray<std::optional<StationClock::TimePoint>, EcrCount> zeroDeadline;
    EcrFlags zeroed;    // these took the whole zero message
    EcrFlags notZeroed; // off line at the click, or the message withdrawn
    // Each register's `salesHeard` when the last report's reads began, and the
    // registers not zeroed because it moved since: their zero would clear
    // sales no report shows.
    OneBasedArray<uint64_t, EcrCount> salesAtRead{};
    EcrFlags soldSinceRead;

    uint64_t revision = 0;      // grows whenever any of the above changes
    uint64_t raiseRequests = 0; // grows when the Reports tab is to come to the front

    bool ZeroInFlight() const {
        for (const auto& deadline : zeroDeadline)
            if (deadline) return true;
        return false;
    }
};
