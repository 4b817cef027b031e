/*
 * Opens the history lazily under one mutex and answers the pages' questions through it. Each
 * public call takes the lock, gets the source from Source, runs its question and, on a failed
 * answer, calls Forget so that the next call opens the source afresh. For the station's file,
 * Query keeps answers keyed by every field of the question. It clears them whenever SQLite's
 * data_version, read on the same connection, differs from the last one seen. Answers from a server
 * are never kept.
 */
#include "web/WebHistory.h"

#include "common/WholeFile.h"
#include "history/HistoryStore.h"
#include "history/ServerHistory.h"

WebHistory::WebHistory(std::string dataFolder, std::string serverUrl)
    : dataFolder_(std::move(dataFolder)), serverUrl_(std::move(serverUrl)) {}

WebHistory::~WebHistory() = default;

std::string WebHistory::Name() const {
    return OnServer() ? std::string("the chain's server") : "history.sqlite in " + dataFolder_;
}

// A held source is returned at once. Only when none is held does it try to open one, so after
// Forget the next call retries a server that was down or a file that has since appeared.
HistorySource* WebHistory::Source(std::string& error) {
    if (source_) return source_.get();
    if (OnServer()) {
        auto connected = ServerHistory::Connect(serverUrl_);
        if (auto* failed = std::get_if<std::string>(&connected)) {
            error = "the chain's server cannot be reached: " + *failed;
            return nullptr;
        }
        source_ = std::move(std::get<std::unique_ptr<ServerHistory>>(connected));
        return source_.get();
    }
    // The file name is appended to dataFolder_ directly, so the folder must already end in a
    // separator. The file is only opened for reading, never created, hence the FileExists check
    // and its own message.
    const std::string path = dataFolder_ + "history.sqlite";
    if (!FileExists(path)) {
        error = "there is no sales history yet: " + path +
                " is made by the station's first booking or report";
        return nullptr;
    }
    auto opened = HistoryStore::Open(path, HistoryStore::Mode::Read);
    if (auto* failed = std::get_if<FileError>(&opened)) {
        error = "the sales history cannot be read: " + failed->Describe();
        return nullptr;
    }
    auto store = std::move(std::get<std::unique_ptr<HistoryStore>>(opened));
    // The station writes meanwhile; a page waits for its lock only briefly.
    store->SetLockWait(1000);
    store->SetCacheKb(1024);
    source_ = std::move(store);
    return source_.get();
}

// All three are cleared together: the kept answers and the version belong to the connection that
// read them, so none may outlive it.
void WebHistory::Forget() {
    source_.reset();
    answers_.clear();
    dataVersion_.clear();
}

namespace {

// Everything that makes a question what it is.
std::string KeyOf(const HistoryQuery& query) {
    // Fields are joined by '|' and the flags by letters. For example, Top 10 with Bottom set and
    // Ecrs {1,2} ends in "10|b|1,2,". Ecrs order counts, so {2,1} makes a different key.
    std::string key = std::to_string(static_cast<int>(query.Kind)) + "|" + query.From + "|" +
                      query.To + "|" + std::to_string(static_cast<int>(query.By)) + "|" +
                      query.Station + "|" + std::to_string(query.Top) + "|" +
                      (query.Bottom ? "b" : "") + (query.Compare ? "c" : "") + "|";
    for (int ecr : query.Ecrs)
        key += std::to_string(ecr) + ",";
    return key;
}

} // namespace

void WebHistory::DropAnswersIfChanged(HistorySource& source) {
    auto version = source.Run("PRAGMA data_version", {});
    const std::string now =
        std::holds_alternative<ResultRows>(version) && !std::get<ResultRows>(version).empty()
            ? std::get<ResultRows>(version)[0][0].value_or("")
            : std::string();
    if (now.empty() || now != dataVersion_) answers_.clear();
    dataVersion_ = now;
}

std::variant<HistoryTable, std::string> WebHistory::Query(const HistoryQuery& query) {
    // The lock spans opening, the cache and the question itself, so pages on the server's many
    // threads take turns.
    std::lock_guard lock(mutex_);
    std::string error;
    HistorySource* source = Source(error);
    if (!source) return error;
    // The pages ask the same questions again and again (every open Today
    // asks each second): the station's answers are kept until its file
    // changes, so that many viewers cost one reading.
    if (OnServer()) {
        auto answer = RunHistoryQuery(*source, query);
        // A failed server answer drops the connection, so the next question reconnects.
        if (std::holds_alternative<std::string>(answer)) Forget();
        return answer;
    }
    DropAnswersIfChanged(*source);
    const std::string key = KeyOf(query);
    // A hit returns a copy of the kept table; the only other read is the version check.
    if (const auto kept = answers_.find(key); kept != answers_.end()) return kept->second;
    auto answer = RunHistoryQuery(*source, query);
    if (std::holds_alternative<std::string>(answer)) {
        Forget();
        return answer;
    }
    // A day's worth of questions at most: the cache never grows for long.
    if (answers_.size() >= 256) answers_.clear();
    answers_.emplace(key, std::get<HistoryTable>(answer));
    return answer;
}

std::variant<std::optional<SavedClosing>, std::string>
WebHistory::Closing(int ecr, int64_t closing, const std::string& station) {
    std::lock_guard lock(mutex_);
    std::string error;
    HistorySource* source = Source(error);
    if (!source) return error;
    auto found = FindSavedClosing(*source, ecr, closing, station);
    if (std::holds_alternative<std::string>(found)) Forget();
    return found;
}

// The SQL is run as given, with values only as bound parameters. The answer is never kept, since
// its question has no key.
std::variant<ResultRows, std::string> WebHistory::Rows(const std::string& sql,
                                                       const std::vector<std::string>& params) {
    std::lock_guard lock(mutex_);
    std::string error;
    HistorySource* source = Source(error);
    if (!source) return error;
    auto rows = source->Run(sql, params);
    if (std::holds_alternative<std::string>(rows)) Forget();
    return rows;
}
