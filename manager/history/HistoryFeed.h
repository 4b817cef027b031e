#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class ArticleTable;
class HistoryStore;

// Hands the sales journal's new bookings to the station's history as they
// are booked. The history never stops the sale: one that cannot be opened
// or written (locked by another program, a full disk) is told once, selling
// goes on, and it is tried again every RetryAfter, catching up from the
// journal, which holds every booking since.
class HistoryFeed {
  public:
    using Tell = std::function<void(const std::string&)>;
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds RetryAfter{5};
    // How long one try waits for another program's lock on the history.
    static constexpr int LockWaitMs = 200;
    // The pages the feed keeps in memory. It appends: what it touches are
    // the right edges of the bookings' trees and the index pages of the
    // day's codes, a few dozen pages. SQLite's default cache (2 MB) fills
    // with pages of the day's bookings over some 10,000 of them and holds
    // them for nothing, which looks like a station growing per booking.
    static constexpr int CacheKb = 256;

    HistoryFeed(std::string historyPath, Tell tell);
    ~HistoryFeed();
    HistoryFeed(const HistoryFeed&) = delete;
    HistoryFeed& operator=(const HistoryFeed&) = delete;

    // Imports what the table's journal holds that the history does not.
    void Take(const ArticleTable& table, int decimals);
    // The history failed and bookings wait in the journal for it: the loop
    // calls Take now and then even without new bookings.
    bool Behind() const { return failing_; }

  private:
    void Fail(const std::string& problem);

    std::string path_;
    Tell tell_;
    std::unique_ptr<HistoryStore> store_;
    bool failing_ = false;
    Clock::time_point retryAt_{};
    bool movedAside_ = false;
};
