/*
 * Queues outgoing bytes as chunks and writes them to a descriptor as time allows. A chunk may wait
 * for a pause that begins only when it reaches the front of the queue. When a baud rate is set,
 * each byte is spaced by its time on the wire. heldUntil and readyToWrite tell a poll loop when to
 * ask for writing, and writeTo sends whatever timing and the optional byte budget allow, without
 * blocking.
 */
#include "sim/LineOutput.h"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace vemo::sim {

void LineOutput::send(std::vector<uint8_t> bytes, std::chrono::milliseconds pauseBefore) {
    // Empty chunks are dropped, so a chunk at the front always has at least one byte left to send.
    if (bytes.empty()) return;
    Chunk chunk;
    chunk.bytes = std::move(bytes);
    chunk.pauseBefore = pauseBefore;
    chunks.push_back(std::move(chunk));
}

void LineOutput::send(const std::string& text) {
    send(std::vector<uint8_t>(text.begin(), text.end()));
}

void LineOutput::throttle(int rate) {
    baudRate = rate;
    nextByteAt = Clock::now();
}

// Until writeTo fixes the front chunk's release time, its pause is reported as if it began now.
std::optional<LineOutput::Clock::time_point> LineOutput::heldUntil(Clock::time_point now) const {
    if (chunks.empty() || exhausted()) return std::nullopt;
    const Chunk& chunk = chunks.front();
    if (chunk.offset == 0 && chunk.pauseBefore.count() > 0) {
        Clock::time_point release = chunk.releaseAt ? *chunk.releaseAt : now + chunk.pauseBefore;
        if (release > now) return release;
    }
    if (baudRate > 0 && nextByteAt > now) return nextByteAt;
    return std::nullopt;
}

bool LineOutput::readyToWrite(Clock::time_point now) const {
    return !chunks.empty() && !exhausted() && !heldUntil(now);
}

size_t LineOutput::writeTo(int fd, Clock::time_point now) {
    size_t written = 0;
    while (!chunks.empty() && !exhausted()) {
        Chunk& chunk = chunks.front();
        if (chunk.offset == 0 && chunk.pauseBefore.count() > 0) {
            // The pause starts once everything before it has left.
            if (!chunk.releaseAt) chunk.releaseAt = now + chunk.pauseBefore;
            if (*chunk.releaseAt > now) break;
        }
        size_t count = chunk.bytes.size() - chunk.offset;
        if (baudRate > 0) {
            // If pacing fell more than 50 ms behind, it restarts from now, so an idle stretch
            // builds up no credit that would later send a burst.
            if (nextByteAt < now - std::chrono::milliseconds(50)) nextByteAt = now;
            if (nextByteAt > now) break;
            count = 1;
        }
        if (budget && count > *budget) count = *budget;
        ssize_t n = ::write(fd, chunk.bytes.data() + chunk.offset, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        chunk.offset += static_cast<size_t>(n);
        written += static_cast<size_t>(n);
        if (budget) *budget -= static_cast<size_t>(n);
        // Eleven bit times per byte: at 9600 baud one byte moves the next slot on by 11,000,000 /
        // 9600 = 1145 microseconds.
        if (baudRate > 0) nextByteAt += std::chrono::microseconds(11'000'000LL * n / baudRate);
        if (chunk.offset == chunk.bytes.size()) chunks.pop_front();
    }
    return written;
}

} // namespace vemo::sim
