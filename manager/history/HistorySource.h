#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

// Rows of a query, each value as text (NULL as nothing): SQLite and
// PostgreSQL give the same text for the integers and words the archive holds.
using ResultRows = std::vector<std::vector<std::optional<std::string>>>;

// Where history queries run: the station's own file or a chain's server.
class HistorySource {
  public:
    virtual ~HistorySource() = default;
    // A server holds many stations and keys every row by station as well.
    virtual bool HoldsStations() const = 0;
    // The station's own name (a server has none).
    virtual std::string StationName() const = 0;
    // `sql` numbers its parameters $1, $2 ... in the order they first appear.
    virtual std::variant<ResultRows, std::string> Run(const std::string& sql,
                                                      const std::vector<std::string>& params) = 0;
};
