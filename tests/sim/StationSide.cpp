/*
 * Drives the station end of one link through the library's EcrOpen, EcrRead, EcrWrite and
 * EcrClose, polling reads with NOWAIT until a deadline. request and dump both wait for the
 * register's ready (result 0 with no bytes), write the record, and then read answers. dump joins
 * '&'-prefixed pieces: result 9 keeps the loop going and result 0 ends it. When a deadline passes
 * with nothing read, the call returns a Message whose result is 2.
 */
#include "StationSide.h"

#include "VemoInterf.h"

#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int32_t kChannel = 1;
} // namespace

StationSide::StationSide(const std::string& slavePath, int baudRate) {
    int32_t channel = kChannel;
    // Channel 1 is passed in, and the link counts as open only if EcrOpen returns a positive value
    // and leaves the channel at 1.
    open = EcrOpen(slavePath.c_str(), &channel, baudRate) > 0 && channel == kChannel;
}

// The library's channel table is global to the process.
StationSide::~StationSide() {
    EcrClose(0);
}

StationSide::Message StationSide::read(int32_t flags, std::chrono::milliseconds timeout) {
    Message message;
    auto deadline = Clock::now() + timeout;
    // A do-while makes at least one read even when the timeout is zero.
    do {
        int32_t readFlags = flags | ECR_READ_NOWAIT;
        int32_t channel = 0;
        char buffer[193];
        int32_t length = sizeof buffer;
        EcrRead(&readFlags, &channel, &length, buffer);
        // Result 2 means nothing has arrived yet. Any other result, including a failure, ends the
        // wait with whatever bytes came, and a negative length gives empty bytes.
        if (readFlags != 2) {
            message.result = readFlags;
            message.bytes.assign(buffer, static_cast<size_t>(length < 0 ? 0 : length));
            return message;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (Clock::now() < deadline);
    return message;
}

bool StationSide::awaitReady(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        Message m =
            read(ECR_READ_EMPTY_MESSAGE,
                 std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
        // Only an empty message with result 0 counts as ready. Other messages that arrive while
        // waiting are read and dropped.
        if (m.result == 0 && m.bytes.empty()) return true;
    }
    return false;
}

void StationSide::write(const std::string& text) {
    int32_t result = 0;
    int32_t channel = 0;
    EcrWrite(&result, &channel, static_cast<int32_t>(text.size()), text.data());
}

StationSide::Message StationSide::request(const std::string& record) {
    if (!awaitReady()) return Message{};
    write(record);
    auto deadline = Clock::now() + std::chrono::milliseconds(3000);
    while (Clock::now() < deadline) {
        Message m = read(ECR_READ_EMPTY_MESSAGE, std::chrono::milliseconds(500));
        // Timed-out reads and further ready messages are both skipped. If the 3 s pass without an
        // answer, the returned Message has result 2.
        if (m.result != 2 && !(m.result == 0 && m.bytes.empty())) return m;
    }
    return Message{};
}

std::vector<uint8_t> StationSide::dump(const std::string& record,
                                       std::vector<int32_t>* pieceResults) {
    std::vector<uint8_t> data;
    if (!awaitReady()) return data;
    write(record);
    for (;;) {
        Message m = read(ECR_READ_EMPTY_MESSAGE, std::chrono::milliseconds(5000));
        // There is no overall deadline here. A read that times out returns result 2, which fails
        // the check below and ends the dump with the pieces gathered so far.
        if (m.result == 0 && m.bytes.empty()) continue;
        if (pieceResults) pieceResults->push_back(m.result);
        if ((m.result != 0 && m.result != 9) || m.bytes.empty() || m.bytes[0] != '&') return data;
        // The leading '&' of each piece is dropped, so for example "&AB" adds "AB".
        data.insert(data.end(), m.bytes.begin() + 1, m.bytes.end());
        if (m.result == 0) return data;
    }
}

void StationSide::pump(std::chrono::milliseconds duration) {
    auto deadline = Clock::now() + duration;
    while (Clock::now() < deadline)
        read(0, std::chrono::milliseconds(20));
}
