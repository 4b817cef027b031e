// Arbitrary register byte streams through the receive side and the
// acknowledgements. The first bytes steer the run (read flags, buffer size,
// how the stream arrives); the rest is what the register sends. The station's
// side answers like the engine does, so the transmit queue is exercised too.
// With bit 0 of the first byte the reads block: the register then hangs up
// after its last byte, which is what ends a blocking read with nothing left.
#include "Link.h"
#include "MemoryLine.h"
#include "VemoInterf.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using vemo::link::Link;
using vemo::link::testing::MemoryLine;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void CheckInvariants(const Link& link) {
    const auto& ch = link.Channel(1);
    Require(0 <= ch.rxPos && ch.rxPos <= ch.rxCount && ch.rxCount <= vemo::link::kRxBufSize);
    Require(0 <= ch.txSent && ch.txFill <= vemo::link::kTxQueueSize - 1);
    Require(0 <= ch.lineLen && ch.lineLen <= vemo::link::kLineBufSize);
    Require(0 <= ch.lineBufLen && ch.lineBufLen <= vemo::link::kLineBufSize);
    // A frame held half received has its first bytes in the buffer.
    Require(ch.rxFrame == vemo::link::kFrameNone || (ch.rxPos > 0 && ch.rxPos == ch.rxCount));
}

// The last message's counts agree with the queue; a withdrawal leaves none
// of its lines waiting and the queue's lines whole.
void CheckMessage(Link& link, bool withdraw) {
    int32_t ch = 1, waiting = 0, sent = 0, taken = 0, dropped = 0;
    const int32_t withdrawn = link.Queue(&ch, withdraw ? 1 : 0, &waiting, &sent, &taken, &dropped);
    Require(withdrawn >= 0 && (withdraw || withdrawn == 0));
    Require(waiting >= 0 && dropped >= withdrawn && 0 <= taken && taken <= sent);
    const auto& c = link.Channel(1);
    int queued = 0;
    for (int line = c.txNextLine; line < c.txLineCount; ++line)
        if (c.message != 0 && c.txLineMessage[line] == c.message) ++queued;
    Require(queued == waiting);
    Require(0 <= c.txNextLine && c.txNextLine <= c.txLineCount);
    Require(c.txLineCount == 0 || c.txLineEnd[c.txLineCount - 1] == c.txFill - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int flags = data[0] & (ECR_READ_EMPTY_MESSAGE | ECR_READ_NO_DIGIT_ACK);
    const bool blocking = (data[0] & 0x01) != 0;
    const int32_t capacity = 2 + data[1] % 255;
    const size_t chunk = 1 + data[2] % 64;
    const uint64_t gapMs = static_cast<uint64_t>(data[3]) * 8; // beyond 800 ms breaks frames
    data += 4;
    size -= 4;

    MemoryLine line;
    line.Add("reg").hangUpWhenDrained = blocking;
    auto link = std::make_unique<Link>(line.Ops());
    int32_t channel = 1;
    Require(link->Open("reg", &channel, 9600) == 1);
    for (size_t at = 0, n = 0; at < size; at += chunk, ++n)
        line.SendLater(
            "reg", n * gapMs,
            std::string(reinterpret_cast<const char*>(data + at), std::min(chunk, size - at)));

    char buffer[300];
    int idle = 0;
    for (int calls = 0; calls < 20000 && idle < 3; ++calls) {
        int32_t f = blocking ? flags : flags | ECR_READ_NOWAIT;
        int32_t ch = 0;
        int32_t length = capacity;
        std::memset(buffer, 0x5A, sizeof buffer);
        int result = link->Read(&f, &ch, &length, buffer);
        Require(result == f);
        // Blocking, nothing comes back empty-handed; only a register that
        // is gone with nothing left to deliver ends the wait.
        if (blocking && result == -1) break;
        Require(!blocking || result != 2);
        Require(result == 0 || result == 2 || result == 4 || result == 7 || result == 9);
        Require(length >= 0 && length <= capacity);
        Require(buffer[capacity] == 0x5A); // nothing written past the buffer
        if (result == 9) Require(buffer[0] == '&' && length == capacity);
        if ((result == 0 || result == 4 || result == 7) && buffer[0] != '&')
            Require(buffer[length] == '\0');
        if (result == 0 && length == 0) {
            // A "ready": answer with a request, as the engine would.
            int32_t r = 0;
            int32_t to = 0;
            link->Write(&r, &to, 20, "920=1==HALLO\"A B\"CD");
        }
        CheckInvariants(*link);
        // A broken frame is where the station gives up on what it sent.
        CheckMessage(*link, result == 7);
        if (result == 2) {
            line.nowMicros += 250000; // let time pass as between timer ticks
            // A frame the link holds half received is not idle: its
            // time-out is still to come.
            idle = line.At("reg").input.empty() && line.At("reg").arrivals.empty() &&
                           link->Channel(1).rxFrame == vemo::link::kFrameNone
                       ? idle + 1
                       : 0;
        }
    }
    link->Close(0);
    return 0;
}
