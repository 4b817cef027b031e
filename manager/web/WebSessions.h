#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

// Who is logged in to the owner's pages, and the wait after wrong passwords.
// Safe to call from every thread of the server.
class WebSessions {
  public:
    using Clock = std::chrono::steady_clock;
    // A session unused this long is over.
    static constexpr std::chrono::hours IdleLimit{12};
    // The most sessions kept; a new one beyond ends the least recently used.
    static constexpr std::size_t MostSessions = 64;
    // After the n-th wrong password in a row, no password is checked for
    // FirstWait x 2^(n-1), at most LongestWait: a guesser gets a few tries
    // a minute, then a few an hour.
    static constexpr std::chrono::seconds FirstWait{1};
    static constexpr std::chrono::seconds LongestWait{300};

    // A new session's token: 32 random bytes as hex.
    std::string Open(Clock::time_point now = Clock::now());
    // Whether the token is a live session; renews it.
    bool Holds(const std::string& token, Clock::time_point now = Clock::now());
    void Close(const std::string& token);

    // How long until a password may be checked again (zero: now).
    std::chrono::seconds Wait(Clock::time_point now = Clock::now());
    void Failed(Clock::time_point now = Clock::now());
    void Succeeded();
    int FailuresInARow();

  private:
    std::mutex mutex_;
    std::map<std::string, Clock::time_point> lastUse_;
    int failures_ = 0;
    Clock::time_point waitUntil_{};
};
