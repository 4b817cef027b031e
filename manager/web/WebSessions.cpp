/*
 * Keeps the logged-in sessions and a login back-off, both under one mutex. A session is a
 * 64-character hex token from 32 random bytes, mapped to its last use. Holds renews that time and
 * drops a token idle longer than IdleLimit. Open prunes idle tokens and, at MostSessions, drops
 * the least recently used. Failed doubles the wait with each failure in a row, and Succeeded
 * resets it.
 */
#include "web/WebSessions.h"

#include <sodium.h>

#include <algorithm>

std::string WebSessions::Open(Clock::time_point now) {
    unsigned char random[32];
    randombytes_buf(random, sizeof random);
    char hex[2 * sizeof random + 1];
    sodium_bin2hex(hex, sizeof hex, random, sizeof random);
    std::lock_guard lock(mutex_);
    for (auto at = lastUse_.begin(); at != lastUse_.end();)
        at = now - at->second > IdleLimit ? lastUse_.erase(at) : std::next(at);
    if (lastUse_.size() >= MostSessions) {
        const auto oldest =
            std::min_element(lastUse_.begin(), lastUse_.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        lastUse_.erase(oldest);
    }
    lastUse_[hex] = now;
    return hex;
}

bool WebSessions::Holds(const std::string& token, Clock::time_point now) {
    // A token of any other length is refused before the lock is taken.
    if (token.size() != 64) return false;
    std::lock_guard lock(mutex_);
    const auto found = lastUse_.find(token);
    if (found == lastUse_.end()) return false;
    if (now - found->second > IdleLimit) {
        lastUse_.erase(found);
        return false;
    }
    found->second = now;
    return true;
}

void WebSessions::Close(const std::string& token) {
    std::lock_guard lock(mutex_);
    lastUse_.erase(token);
}

std::chrono::seconds WebSessions::Wait(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (now >= waitUntil_) return std::chrono::seconds(0);
    // Rounded up, so 300 ms left reports 1 second rather than 0.
    return std::chrono::ceil<std::chrono::seconds>(waitUntil_ - now);
}

void WebSessions::Failed(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    ++failures_;
    auto wait = FirstWait;
    // With FirstWait f, the nth failure in a row waits f times 2^(n-1), capped at LongestWait; the
    // third waits 4f.
    for (int n = 1; n < failures_ && wait < LongestWait; ++n)
        wait *= 2;
    waitUntil_ = now + std::min(wait, LongestWait);
}

void WebSessions::Succeeded() {
    std::lock_guard lock(mutex_);
    failures_ = 0;
    waitUntil_ = {};
}

int WebSessions::FailuresInARow() {
    std::lock_guard lock(mutex_);
    return failures_;
}
