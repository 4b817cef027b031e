#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace vemo::sim {

// The register's transmitter: bytes queued in order, written to the port as
// it takes them, optionally at the real line rate (11 bits a byte: start,
// 8 data, 2 stop) and with a deliberate pause inside a frame.
class LineOutput {
  public:
    using Clock = std::chrono::steady_clock;

    void send(std::vector<uint8_t> bytes,
              std::chrono::milliseconds pauseBefore = std::chrono::milliseconds(0));
    void send(const std::string& text);
    // Writes what may go out now; returns the number of bytes written.
    size_t writeTo(int fd, Clock::time_point now);
    bool empty() const { return chunks.empty(); }
    void clear() { chunks.clear(); }
    // When the next byte may go, if it is held back by a pause or the rate.
    std::optional<Clock::time_point> heldUntil(Clock::time_point now) const;
    bool readyToWrite(Clock::time_point now) const;

    void throttle(int baudRate); // 0: as fast as the port takes them
    void stopAfter(size_t bytes) { budget = bytes; }
    void unlimited() { budget.reset(); }
    bool exhausted() const { return budget && *budget == 0; }

  private:
    struct Chunk {
        std::vector<uint8_t> bytes;
        size_t offset = 0;
        std::chrono::milliseconds pauseBefore{0};
        std::optional<Clock::time_point> releaseAt;
    };

    std::deque<Chunk> chunks;
    int baudRate = 0;
    Clock::time_point nextByteAt{};
    std::optional<size_t> budget;
};

} // namespace vemo::sim
