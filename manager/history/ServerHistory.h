#pragma once

#include "history/HistorySource.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

struct pg_conn;
class HistoryStore;

// A chain's central history on PostgreSQL: the stations' rows side by side,
// keyed by station and the station's own sequence. A server of an earlier
// history version is brought up to date by the first sync to it (the readers
// refuse it until then); one of a later version is refused.
class ServerHistory : public HistorySource {
  public:
    enum class Create { No, IfEmpty };
    // `url`: postgresql://user:password@host:port/database (libpq's forms).
    static std::variant<std::unique_ptr<ServerHistory>, std::string>
    Connect(const std::string& url, Create create = Create::No);
    ~ServerHistory() override;
    ServerHistory(const ServerHistory&) = delete;
    ServerHistory& operator=(const ServerHistory&) = delete;

    bool HoldsStations() const override { return true; }
    std::string StationName() const override { return {}; }
    std::variant<ResultRows, std::string> Run(const std::string& sql,
                                              const std::vector<std::string>& params) override;

    // Sends the station's rows that the server does not hold, as the file
    // stood when it began (one read of it), in batches that each commit: an
    // upload cut short anywhere leaves the server with whole batches, and
    // the next goes on after the last. The sums and their marks commit
    // together, after the rows they stand for. Many bookings go on two
    // connections (see SetLanes). The number of rows sent. `progress`, when
    // given, is told every row sent, from either connection's thread (tests
    // cut the upload there).
    // Rows are keyed by the server's number of the station's identity (the
    // first upload of a station has the server give it); each incarnation
    // of its file is sent apart, and one that finds the server ahead of the
    // file's own incarnation, or other rows under its numbers, sends
    // nothing and says so.
    std::variant<int64_t, std::string>
    Upload(HistoryStore& store, const std::function<void(int64_t)>& progress = nullptr);

    // Rows that commit together (tests make it small).
    void SetBatchRows(int64_t rows) { batchRows_ = rows; }
    // How many connections an upload of more bookings than a batch uses, 1
    // or 2 (unless told). With 2 the second sends the later bookings and the
    // sums in one transaction that commits after the first's last batch, so
    // that the server's rows of each table are always the station's first.
    void SetLanes(int lanes) { lanes_ = lanes; }

    // The highest closing number of each register of station `station`.
    std::variant<std::map<int, int64_t>, std::string> HighestClosings(const std::string& station);

  private:
    explicit ServerHistory(pg_conn* connection) : connection_(connection) {}
    std::optional<std::string> Check(Create create);
    std::optional<std::string> MigrateFrom(int version);
    std::optional<std::string> MakePartitions(HistoryStore& store);
    std::optional<std::string> Exec(const std::string& sql);
    std::string LastError() const;
    std::optional<std::string> RunText(const std::string& sql,
                                       const std::vector<std::string>& params, ResultRows& rows);

    pg_conn* connection_;
    std::string url_; // what a second connection connects to
    int64_t batchRows_ = 250000;
    int lanes_ = 2;
};

// `vemo sync`: connects (making the server's tables when it has none) and
// uploads.
std::variant<int64_t, std::string> SyncToServer(HistoryStore& store, const std::string& url);
