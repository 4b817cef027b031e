#pragma once

#include <cstdint>

namespace vemo::link {

// Sizes of the per-channel buffers. They are part of the line protocol's
// behaviour (line lengths, queue overflow), not tuning knobs.
inline constexpr int kChannelCount = 8;
inline constexpr int kMaxPortNameLength = 255;
inline constexpr int kLineBufSize = 80;
inline constexpr int kRxBufSize = 16384;
inline constexpr int kTxQueueSize = 1025;
inline constexpr int kTxOverflowMark = 1022;
inline constexpr int kMaxLineBytes = 16;
inline constexpr int kPortReadChunk = 4000;
inline constexpr int kLeaderLineLimit = 25;
inline constexpr uint32_t kByteTimeoutMs = 800;
inline constexpr uint32_t kWriteGapMs = 2;

inline constexpr uint8_t kCR = 0x0D;

// Receive states of a channel.
enum RxState : int32_t {
    kRxIdle = 0,
    kRxReplyDue = 1,
    kRxBinaryBlock = 2,
    kRxReplyHeld = 12,
};

// A frame begun on a channel whose next byte had not come yet: the next
// read on the channel goes on with it where it stopped.
enum RxFrame : int32_t {
    kFrameNone = 0,
    kFrameTextLine = 1,
    kFrameLeaderLine = 2,
    kFrameBlockLength = 3, // the '|' of a binary block came, its length has not
};

inline constexpr int32_t kModeLine = 0;
inline constexpr int32_t kModeRaw = 9;

// An open port as the platform layer knows it; 0 means closed.
using PortHandle = intptr_t;

struct EcrChannel {
    PortHandle handle = 0;
    char portName[kMaxPortNameLength + 1] = {};
    int32_t rxState = kRxIdle;
    // The frame under way, begun at rxBuf[0]; its bytes up to rxPos are
    // taken (a line's into lineOut and lineBuf). The frame's timer runs from
    // the moment its bytes ran out.
    int32_t rxFrame = kFrameNone;
    // The line being received, later the source of its acknowledgement.
    uint8_t lineBuf[kLineBufSize] = {};
    int32_t lineBufLen = 0;
    uint8_t rxBuf[kRxBufSize + 1] = {};
    int32_t rxPos = 0;
    int32_t rxCount = 0;
    uint8_t txQueue[kTxQueueSize] = {};
    // Bytes handed to the platform for the write in progress; txBufDone of
    // txBufLen have left so far. The rest goes out as the line drains.
    uint8_t txBuf[kTxQueueSize] = {};
    int32_t txBufLen = 0;
    int32_t txBufDone = 0;
    int32_t writePending = 0;
    int32_t txFill = 0;
    int32_t txSent = 0;
    // Where each queued line ends (the index of its NUL), so that a data
    // byte of value 0 inside a line cannot split it.
    int16_t txLineEnd[kTxQueueSize / 2 + 1] = {};
    // The message of EcrWrite each queued line belongs to (0: a line the
    // library sends on its own, an acknowledgement).
    uint32_t txLineMessage[kTxQueueSize / 2 + 1] = {};
    int32_t txLineCount = 0;
    int32_t txNextLine = 0;
    // The last message EcrWrite queued, line by line: how many lines it has,
    // how many of them went out, were taken by the register's CR after they
    // went out, or were dropped unsent (overflow, refusal, withdrawal).
    uint32_t message = 0; // numbered from the opening; 0: none yet
    int32_t messageLines = 0;
    int32_t messageSent = 0;
    int32_t messageTaken = 0;
    int32_t messageDropped = 0;
    uint8_t lineOut[kLineBufSize + 1] = {};
    int32_t lineLen = 0;
    int32_t mode = kModeLine;
    int32_t binRemaining = 0;
    int32_t maxLeaderLine = kLeaderLineLimit;
    uint64_t timerStart = 0; // microseconds of the platform clock
    uint32_t timerElapsed = 0;
    uint32_t timerLimit = 0; // milliseconds; 0 = not armed
    // Set once the device reports a hang-up or a read error: no byte will
    // ever come again on this handle, so waits for one end at once.
    bool hungUp = false;
    // Set once a scanning read has told the caller of the hang-up.
    bool hangUpReported = false;
    // Set by the channel scan when the port had nothing to read a moment
    // ago: the next port read is skipped instead of costing a system call.
    bool portQuiet = false;
};

} // namespace vemo::link
