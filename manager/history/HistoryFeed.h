#pragma once

#include <functional>
#include <memory>
#include <string>

class ArticleTable;
class HistoryStore;

// Hands the sales journal's new bookings to the station's history as they
// are booked. The history never stops the sale: one that cannot be opened
// or written is told once, and selling goes on without it.
class HistoryFeed {
  public:
    using Tell = std::function<void(const std::string&)>;
    HistoryFeed(std::string historyPath, Tell tell);
    ~HistoryFeed();
    HistoryFeed(const HistoryFeed&) = delete;
    HistoryFeed& operator=(const HistoryFeed&) = delete;

    // Imports what the table's journal holds that the history does not.
    void Take(const ArticleTable& table, int decimals);

  private:
    std::string path_;
    Tell tell_;
    std::unique_ptr<HistoryStore> store_;
    bool given_up_ = false;
    bool movedAside_ = false;
};
