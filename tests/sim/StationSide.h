#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The station's end of one link, driven through the four exports of the link
// library as the engine drives them: one register on channel 1, reads that
// never block, and every answer written to the register that spoke last.
class StationSide {
  public:
    struct Message {
        int32_t result = 2; // 2: nothing came before the deadline
        std::string bytes;
    };

    explicit StationSide(const std::string& slavePath, int baudRate = 9600);
    ~StationSide();
    bool isOpen() const { return open; }

    // The next message; flags as EcrRead takes them (NOWAIT is added).
    Message read(int32_t flags,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
    // Waits for the register's "ready" (its lone CR as an empty message).
    bool awaitReady(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
    void write(const std::string& text);
    // awaitReady, write, then the next message other than an empty one.
    Message request(const std::string& record);
    // awaitReady, write the request, join the pieces of the dump; also the
    // results of the pieces in order.
    std::vector<uint8_t> dump(const std::string& record,
                              std::vector<int32_t>* pieceResults = nullptr);
    // Keeps reading (and so acknowledging) for a while.
    void pump(std::chrono::milliseconds duration);

  private:
    bool open = false;
};
