#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
class ArticleTable;
class QueryGuard;

// The browse query's text as the tab shows it, one line per entry:
// "select * from " + quoted table name; "where " + condition (only when given); "order by"; quoted
// field name.
std::vector<std::string> BrowseQueryLines(std::string_view tableName,
                                          const std::optional<std::string>& condition,
                                          std::string_view orderField);

// The browse view of the article tab: the records a typed or chosen condition
// selects, in the order of one field. The condition is the operator's text
// and is held to being a condition on the article table: it cannot change
// anything, read anything else or run on for ever.
class ArticleQuery {
  public:
    // An in-memory SQLite engine whose one table, named `tableName` (the table's file
    // name, e.g. "ArticlesIta.DBF"), reads the rows `table` holds in memory: a virtual
    // table, not a copy. Fails with the engine's message. `table` must outlive the query.
    static std::variant<std::unique_ptr<ArticleQuery>, std::string> Open(const ArticleTable& table,
                                                                         std::string tableName);
    ~ArticleQuery();
    ArticleQuery(const ArticleQuery&) = delete;
    ArticleQuery& operator=(const ArticleQuery&) = delete;

    // The records (row numbers of the table, deleted rows never) the browse query selects,
    // in its order; or the engine's message (or ours, for a refused or stopped condition).
    // Rows with equal values keep their file order.
    std::variant<std::vector<uint32_t>, std::string>
    Select(const std::optional<std::string>& condition, std::string_view orderField);
    // The lines of the last query, as BrowseQueryLines gives them.
    const std::vector<std::string>& LastText() const { return lastText_; }
    // How long one query may run before it is stopped (2 s unless changed; tests shorten it).
    void SetTimeLimit(std::chrono::milliseconds limit) { limit_ = limit; }

  private:
    ArticleQuery(const ArticleTable& table, std::string tableName, sqlite3* db);
    std::optional<std::string> Prepare();
    std::string StatementText(const std::optional<std::string>& condition,
                              const std::string& orderField) const;
    std::variant<std::vector<uint32_t>, std::string> Run(const std::string& sql);
    std::string StoppedMessage() const;

    const ArticleTable& table_;
    std::string tableName_;
    sqlite3* db_;
    std::unique_ptr<QueryGuard> guard_;
    std::string rowId_; // the name the row id goes by in this table
    std::vector<std::string> lastText_;
    std::chrono::milliseconds limit_{2000};
};
