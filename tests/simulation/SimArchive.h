#pragma once

#include "history/HistoryArchive.h"
#include "reports/ClosingArchive.h"

#include <map>
#include <string>
#include <vector>

namespace vemo::simulation {

// The station's sales history in the simulation's folder, a real one: every
// report and closing the station keeps goes to its file. It stands between
// the station and the history as a seam, for the sabotage that gives a
// register's closing number twice.
class SimArchive : public ClosingArchive {
  public:
    explicit SimArchive(std::string path);

    std::variant<int64_t, FileError> KeepReport(const ArchivedReport& report) override;
    std::optional<FileError> KeepClosingDue(int64_t report,
                                            const std::vector<int>& registers) override;
    std::variant<int64_t, FileError> KeepZeroed(int64_t report, int ecr) override;
    std::optional<FileError> KeepWithdrawn(int64_t report, int ecr) override;

    const std::string& Path() const { return path_; }
    bool Used() const { return used_; }

  private:
    std::string path_;
    HistoryArchive history_;
    bool used_ = false;
    std::map<int, int64_t> lastNumber_; // per register, for the sabotage
};

} // namespace vemo::simulation
