#pragma once

#include "history/HistoryQuery.h"
#include "history/HistorySource.h"
#include "history/SavedClosing.h"

#include <map>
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
    // The answers kept are dropped when the station's file changed since
    // they were read (SQLite's data_version, asked of the same connection:
    // another program's commit moves it, nothing else does). A server's
    // answers are not kept.
    void DropAnswersIfChanged(HistorySource& source);

    std::string dataFolder_;
    std::string serverUrl_;
    std::mutex mutex_;
    std::unique_ptr<HistorySource> source_;
    std::string dataVersion_;
    std::map<std::string, HistoryTable> answers_;
};
