#pragma once

#include "SimClock.h"

#include "TableOnDisk.h"

#include "Violation.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vemo::simulation {

class Oracle;

// The invariants judged at the end of every step (the oracle judges the
// rest as it happens):
// - bookings: what the article tables booked for each article, on disk, is
//   what the registers took of it, and each sales journal agrees with its
//   table;
// - chain: at each register a linked article is sold, repeated and taken
//   back with the article that links to it;
// - zero-claim: a register the station counts as zeroed has cleared every
//   figure the zero message was for;
// - liveness: every job (read, programming run, zeroing, sign-on) ends
//   within a bound of simulated time once every register answers, and no
//   register stays marked as taking part in a job when none runs;
// - files: the article tables are whole at every step.
// Bookings and chains are judged only at settled moments: no sale pending
// at the station, no register in the middle of an exchange.
class Invariants {
  public:
    static constexpr Micros JobBound = 60 * Seconds;

    explicit Invariants(Oracle& oracle) : oracle_(oracle) {}

    // `final`: the run is over and the shop has been left to settle.
    void Check(bool final);
    bool Settled() const;
    // What keeps the shop from settling, in words.
    std::string Unsettled() const;
    // Times the figures were taken as they stood, since the station could not
    // have known better (a register switched off mid-exchange, a table
    // changed under a pending sale).
    // The times the oracle took the figures as they were: of every
    // article's bookings at once, or of one register's chain.
    std::size_t Resyncs() const { return resyncs_; }
    std::size_t BookingResyncs() const { return bookingResyncs_; }

  private:
    void CheckBookings();
    void CheckChains();
    void CheckClaims(bool final);
    // Once the shop has settled: each register has a closing in the sales
    // history for every zero it carried out, numbered from 1 without gaps.
    void CheckClosings();
    void CheckLiveness(bool final);
    void CheckJobMarks();
    // Reads a table again when the station may have written it.
    void RefreshTables();
    int64_t Taken(int ecr, int department, bool* whole) const;
    // The amount a register has taken on a department since the start.
    int64_t TakenAmount(int ecr, int department) const;
    // The table the operator did not load must not move.
    void CheckOtherTable();

    Oracle& oracle_;
    std::map<int, double> bookingOffset_; // per department
    std::map<int, double> amountOffset_;  // per department
    std::map<int, double> stockOffset_;   // per department
    // The table not open, as it was once the last change had settled.
    int frozenLoads_ = -1;
    int frozenTable_ = 0;
    std::map<std::string, TableOnDisk::Row> frozen_;
    std::vector<Violation> fileProblems_;
    std::map<std::pair<int, int>, int64_t> chainOffset_; // per register and linked department
    uint64_t lastSignature_ = 0;
    std::size_t resyncs_ = 0;
    std::size_t bookingResyncs_ = 0;
    bool markReported_[9] = {}; // a register left marked is told once
    std::array<TableOnDisk, 2> tables_;
    std::array<std::optional<JournalFollower>, 2> journals_;
    std::array<std::pair<int, uint64_t>, 2> tableKey_{{{-1, 0}, {-1, 0}}};
};

} // namespace vemo::simulation
