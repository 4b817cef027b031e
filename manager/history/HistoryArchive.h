#pragma once

#include "reports/ClosingArchive.h"

#include <functional>
#include <memory>
#include <string>

class HistoryStore;

// The station's reports and closings into its sales history file. The file
// is opened at the first report and again after a failure, so a history
// that was refused (locked, damaged, a disk that was full) is taken up again
// once it is sound, without a restart.
class HistoryArchive : public ClosingArchive {
  public:
    // `tell` hears of a damaged history moved aside for a new one.
    using Tell = std::function<void(const std::string&)>;
    HistoryArchive(std::string path, std::string station, Tell tell = nullptr);
    ~HistoryArchive() override;
    HistoryArchive(const HistoryArchive&) = delete;
    HistoryArchive& operator=(const HistoryArchive&) = delete;

    std::variant<int64_t, FileError> KeepReport(const ArchivedReport& report) override;
    std::optional<FileError> KeepClosingDue(int64_t report,
                                            const std::vector<int>& registers) override;
    std::variant<int64_t, FileError> KeepZeroed(int64_t report, int ecr) override;
    std::optional<FileError> KeepWithdrawn(int64_t report, int ecr) override;

  private:
    std::optional<FileError> Open();
    void TellLateClosings();

    std::string path_;
    std::string station_;
    Tell tell_;
    std::unique_ptr<HistoryStore> store_;
};
