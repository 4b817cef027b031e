/*
 * Forwards every keep call to a real HistoryArchive at the given path and marks the archive used.
 * In KeepZeroed it can hand back a register's earlier closing number when the ClosingTwice
 * sabotage is on.
 */
#include "SimArchive.h"

#include "Sabotage.h"

namespace vemo::simulation {

// path_ is declared before history_, so it copies path before history_ moves it.
SimArchive::SimArchive(std::string path) : path_(path), history_(std::move(path), "sim-station") {}

std::variant<int64_t, FileError> SimArchive::KeepReport(const ArchivedReport& report) {
    used_ = true;
    return history_.KeepReport(report);
}

std::optional<FileError> SimArchive::KeepClosingDue(int64_t report,
                                                    const std::vector<int>& registers) {
    used_ = true;
    return history_.KeepClosingDue(report, registers);
}

std::variant<int64_t, FileError> SimArchive::KeepZeroed(int64_t report, int ecr) {
    used_ = true;
    const auto last = lastNumber_.find(ecr);
    // The sabotage: a register's second closing is given its first number
    // again, and the history never hears of it.
    if (CurrentSabotage() == Sabotage::ClosingTwice && last != lastNumber_.end())
        return last->second;
    auto kept = history_.KeepZeroed(report, ecr);
    // Only a number the history actually gave is remembered; an error leaves the previous number
    // for that register in place.
    if (const auto* number = std::get_if<int64_t>(&kept)) lastNumber_[ecr] = *number;
    return kept;
}

std::optional<FileError> SimArchive::KeepWithdrawn(int64_t report, int ecr) {
    used_ = true;
    return history_.KeepWithdrawn(report, ecr);
}

} // namespace vemo::simulation
