// Opening, closing, the timer and the raw port access of a channel.
#include "Link.h"

#include "port_posix.h"

#include <algorithm>
#include <cstring>

namespace vemo::link {
namespace {

LineSettings DecodeLineConfig(int32_t lineConfig) {
    LineSettings settings;
    int baud = lineConfig & 0xFFFF;
    if (baud == 1200 || baud == 2400 || baud == 4800 || baud == 19200 || baud == 38400)
        settings.baudRate = baud;
    int dataBits = (lineConfig >> 24) & 0x0F;
    if (dataBits >= 5 && dataBits <= 7) settings.dataBits = dataBits;
    char parity = static_cast<char>(((lineConfig >> 16) & 0xFF) & ~0x20);
    if (parity == 'E' || parity == 'O' || parity == 'M' || parity == 'S') settings.parity = parity;
    return settings;
}

// Longest time a write may wait for the previous one to leave. A line that
// takes nothing for this long is dead; the station must not freeze on it.
constexpr uint32_t kWriteDrainLimitMs = 2000;
constexpr uint32_t kCloseDrainLimitMs = 100;

} // namespace

int32_t Link::Open(const char* portName, int32_t* channel, int32_t lineConfig) {
    if (channel == nullptr) return -1;
    int32_t chosen = *channel;
    if (chosen < 1 || chosen > kChannelCount) {
        chosen = 0;
        for (int n = 1; n <= kChannelCount && chosen == 0; ++n)
            if (channelTable[n].handle == 0) chosen = n;
    }
    if (chosen == 0 || channelTable[chosen].handle != 0 || portName == nullptr ||
        std::strlen(portName) > static_cast<size_t>(kMaxPortNameLength)) {
        *channel = -1;
        return -1;
    }
    EcrChannel& ch = channelTable[chosen];
    ch = EcrChannel{};
    std::strcpy(ch.portName, portName);

    char path[kMaxPortNameLength + 16];
    if (!DevicePathForPort(portName, path, sizeof path) ||
        (ch.handle = ops.open(ops.context, path)) == 0) {
        *channel = -1;
        return -1;
    }
    ops.configure(ops.context, ch.handle, DecodeLineConfig(lineConfig));
    *channel = chosen;
    return chosen;
}

int32_t Link::Close(int32_t channel) {
    if (channel < 0 || channel > kChannelCount) return channel;
    int32_t result = 0;
    for (int n = 1; n <= kChannelCount; ++n) {
        if ((channel != 0 && n != channel) || channelTable[n].handle == 0) continue;
        currentChannel = n;
        WaitForPendingWrite(kCloseDrainLimitMs);
        bool closed = ops.close(ops.context, channelTable[n].handle);
        channelTable[n].handle = 0;
        if (channel != 0 || n == kChannelCount) result = closed ? 1 : 0;
    }
    return result;
}

void Link::ArmTimer(uint32_t ms) {
    EcrChannel& ch = Current();
    ch.timerStart = ops.nowMicros(ops.context);
    ch.timerElapsed = 0;
    ch.timerLimit = ms;
}

uint32_t Link::ElapsedMs(uint64_t start) const {
    uint64_t now = ops.nowMicros(ops.context);
    if (now == 0) return 0;
    // A clock that goes backwards must not hold a wait open for ever.
    if (now < start) return 1000000u;
    uint64_t ms = (now - start) / 1000u;
    return ms > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(ms);
}

bool Link::TimerExpired() {
    EcrChannel& ch = Current();
    if (ch.timerLimit == 0) return false;
    ch.timerElapsed = ElapsedMs(ch.timerStart);
    if (ch.timerElapsed > ch.timerLimit) {
        ch.timerLimit = 0;
        return true;
    }
    return false;
}

int Link::TimerRemainingMs(const EcrChannel& ch) const {
    if (ch.timerLimit == 0) return -1;
    uint32_t elapsed = ElapsedMs(ch.timerStart);
    // The timer expires once the elapsed whole milliseconds exceed the limit.
    return elapsed > ch.timerLimit ? 0 : static_cast<int>(ch.timerLimit - elapsed + 1);
}

void Link::ReadPort() {
    FlushPendingWrite();
    EcrChannel& ch = Current();
    if (ch.hungUp) return;
    if (ch.portQuiet) {
        ch.portQuiet = false;
        return;
    }
    // Take only what fits: what stays in the driver is read later, where
    // reading it now would drop it.
    int room = std::min(kPortReadChunk, kRxBufSize - ch.rxCount);
    if (room <= 0) return;
    int n = ops.read(ops.context, ch.handle, ch.rxBuf + ch.rxCount, room);
    if (n < 0) {
        ch.hungUp = true;
        return;
    }
    ch.rxCount += n;
    ch.rxBuf[ch.rxCount] = 0;
}

int Link::GetByte() {
    EcrChannel& ch = Current();
    if (ch.rxPos >= ch.rxCount) ReadPort();
    if (ch.rxPos < ch.rxCount) return ch.rxBuf[ch.rxPos++];
    return -1;
}

int Link::GetByteTimed() {
    EcrChannel& ch = Current();
    ArmTimer(kByteTimeoutMs);
    for (;;) {
        int byte = GetByte();
        if (byte >= 0) {
            ch.timerLimit = 0;
            return byte;
        }
        // A device that hung up sends nothing more: the frame is cut now.
        if (ch.hungUp) {
            ch.timerLimit = 0;
            return -1;
        }
        if (TimerExpired()) return -1;
        ops.waitReadable(ops.context, &ch.handle, 1, TimerRemainingMs(ch));
    }
}

// A frame's next byte as GetByteTimed would give it, but never waiting for
// it: the caller keeps the frame and comes back. The frame's time starts when
// its bytes run out, that is from the last byte read of it, and only a byte
// that comes stops it.
int Link::FrameByte() {
    EcrChannel& ch = Current();
    int byte = GetByte();
    if (byte >= 0) {
        ch.timerLimit = 0;
        return byte;
    }
    // A device that hung up sends nothing more: the frame is cut now.
    if (ch.hungUp) {
        ch.timerLimit = 0;
        return kFrameTimedOut;
    }
    if (ch.timerLimit == 0) {
        ArmTimer(kByteTimeoutMs);
        return kFramePending;
    }
    return TimerExpired() ? kFrameTimedOut : kFramePending;
}

void Link::Consume(int start, int end) {
    EcrChannel& ch = Current();
    std::memmove(ch.rxBuf + start, ch.rxBuf + end, static_cast<size_t>(ch.rxCount - end));
    ch.rxCount -= end - start;
    ch.rxPos = start;
    ch.rxBuf[ch.rxCount] = 0;
}

// Hands more of the write in progress to the device; true when it has all left.
bool Link::FlushPendingWrite() {
    EcrChannel& ch = Current();
    if (ch.writePending == 0) return true;
    int n = ch.hungUp ? -1
                      : ops.write(ops.context, ch.handle, ch.txBuf + ch.txBufDone,
                                  ch.txBufLen - ch.txBufDone);
    if (n < 0) {
        ch.hungUp = true;
        ch.writePending = 0;
        return true;
    }
    ch.txBufDone += n;
    if (ch.txBufDone >= ch.txBufLen) ch.writePending = 0;
    return ch.writePending == 0;
}

void Link::WaitForPendingWrite(uint32_t limitMs) {
    EcrChannel& ch = Current();
    uint64_t start = ops.nowMicros(ops.context);
    while (!FlushPendingWrite()) {
        uint32_t elapsed = ElapsedMs(start);
        if (elapsed >= limitMs) {
            ch.writePending = 0; // the line is stuck; drop what did not leave
            return;
        }
        ops.waitWritable(ops.context, ch.handle, static_cast<int>(limitMs - elapsed));
    }
}

void Link::RawWrite(const uint8_t* data, int length) {
    EcrChannel& ch = Current();
    WaitForPendingWrite(kWriteDrainLimitMs);
    // Every write starts more than 2 ms after it was asked for; registers rely
    // on that pause between a reply and what precedes it. The pause is
    // measured in microseconds, not whole milliseconds, so that it is not
    // a third longer than it need be on every line; it has its own deadline
    // so that it does not disturb a frame timer in flight.
    const uint64_t start = ops.nowMicros(ops.context);
    const uint64_t gapMicros = uint64_t{kWriteGapMs} * 1000u;
    for (uint64_t now = start; now - start <= gapMicros; now = ops.nowMicros(ops.context)) {
        if (now < start || now == 0) break; // a clock that fails must not hold the write for ever
        ops.sleepMicros(ops.context, static_cast<int64_t>(gapMicros - (now - start) + 1));
    }
    std::memcpy(ch.txBuf, data, static_cast<size_t>(length));
    ch.txBufLen = length;
    ch.txBufDone = 0;
    ch.writePending = 1;
    FlushPendingWrite();
}

} // namespace vemo::link
