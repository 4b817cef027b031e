#pragma once

#include "history/HistoryQuery.h"
#include "history/HistorySource.h"
#include "history/SavedClosing.h"

#include <memory>
#include <mutex>
#include <string>
#include <variant>

// The history the pages read: the data folder's "history.sqlite", or a
// chain's server. Opened when first asked and again after it failed (a
// file that appears later, a server back up), so that the pages say what
// is wrong instead of the server refusing to start. One query at a time:
// neither SQLite's connection nor libpq's is shared between threads.
class WebHistory {
  public:
    // `serverUrl` empty: the station's file in `dataFolder`.
    WebHistory(std::string dataFolder, std::string serverUrl);
    ~WebHistory();

    bool OnServer() const { return !serverUrl_.empty(); }
    // "history.sqlite in /srv/shop/" or "the chain's server".
    std::string Name() const;

    std::variant<HistoryTable, std::string> Query(const HistoryQuery& query);
    std::variant<std::optional<SavedClosing>, std::string> Closing(int ecr, int64_t closing,
                                                                   const std::string& station);
    // A question of the pages' own: fixed SQL, values only as parameters.
    std::variant<ResultRows, std::string> Rows(const std::string& sql,
                                               const std::vector<std::string>& params);

  private:
    // The source, opened if need be; nothing with `error` set.
    HistorySource* Source(std::string& error);
    // A failed question drops the source: the next opens it anew.
    void Forget();

    std::string dataFolder_;
    std::string serverUrl_;
    std::mutex mutex_;
    std::unique_ptr<HistorySource> source_;
};
