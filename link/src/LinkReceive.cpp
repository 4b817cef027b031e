// The receive side: one frame of the register's byte stream per call, the
// acknowledgements the library sends on its own, and the channel scan.
#include "Link.h"

#include "Acknowledgement.h"
#include "FrameKind.h"
#include "VemoInterf.h"

#include <algorithm>
#include <cstring>

namespace vemo::link {
namespace {

constexpr int kNothing = 2;
constexpr int kCut = 4;
constexpr int kTimeOut = 7;
constexpr int kMorePieces = 9;

constexpr int kLongestIdleWaitMs = 1000;

bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

constexpr uint8_t kNoText[1] = {0};

int Deliver(const uint8_t* text, int count, int32_t* length, uint8_t* buffer) {
    if (count > 0) std::memcpy(buffer, text, static_cast<size_t>(count));
    buffer[count] = 0;
    *length = count;
    return 0;
}

} // namespace

void Link::SendAcknowledgement() {
    EcrChannel& ch = Current();
    uint8_t reply[kLineBufSize];
    int n = BuildAcknowledgement(ch.lineBuf, ch.lineBufLen, reply);
    // Held replies (after a digit acknowledgement) stay queued until the
    // register's next CR; Transmit knows that from rxState.
    Transmit(reply, n);
}

// A frame left half received when the channel went over to raw mode: its
// bytes are raw data now, and a line of it gives back its place in lineOut.
void Link::DropFrameUnderWay() {
    EcrChannel& ch = Current();
    if (ch.rxFrame == kFrameNone) return;
    if (ch.rxFrame == kFrameTextLine) ch.lineLen -= ch.lineBufLen;
    if (ch.rxFrame == kFrameLeaderLine) ch.lineLen = 0; // its bytes overwrote the kept digits
    if (ch.rxFrame == kFrameBlockLength) ch.rxBuf[0] = '|';
    ch.rxFrame = kFrameNone;
    ch.rxPos = 0;
}

int Link::ReadRaw(int flags, int32_t* length, uint8_t* buffer) {
    EcrChannel& ch = Current();
    DropFrameUnderWay();
    int capacity = *length;
    *length = 0;
    ch.rxState = kRxIdle;
    ch.timerLimit = 0;
    ch.lineBufLen = 0;
    int byte = GetByte();
    while (byte < 0) {
        if ((flags & ECR_READ_NOWAIT) || ch.hungUp) return kNothing;
        ops.waitReadable(ops.context, &ch.handle, 1, kLongestIdleWaitMs);
        byte = GetByte();
    }
    int stored = 0;
    buffer[stored++] = static_cast<uint8_t>(byte);
    while (stored < capacity) {
        if (flags & ECR_READ_EMPTY_MESSAGE) {
            // Pauses do not end the data; only a full buffer does.
            byte = GetByte();
            if (byte < 0) {
                if (ch.hungUp) break;
                ops.waitReadable(ops.context, &ch.handle, 1, kLongestIdleWaitMs);
                continue;
            }
        } else if ((byte = GetByteTimed()) < 0) {
            break;
        }
        buffer[stored++] = static_cast<uint8_t>(byte);
    }
    *length = stored;
    Consume(0, ch.rxPos);
    return 0;
}

int Link::ReceiveTextLine(int flags, int32_t* length, uint8_t* buffer) {
    EcrChannel& ch = Current();
    int error = 0;
    bool endedByCr = false;
    // A line begun by an earlier call has all its bytes so far stored: it
    // goes on with the next one.
    int byte = ch.rxFrame == kFrameTextLine ? kFramePending : ch.rxBuf[0];
    ch.rxFrame = kFrameTextLine;
    for (;;) {
        if (byte >= 0) {
            // A line of 80 bytes is full: the byte that finds no room is
            // dropped with it. (Digits kept from earlier lines count towards
            // the 80.)
            if (ch.lineLen >= kLineBufSize) {
                error = kCut;
                break;
            }
            ch.lineOut[ch.lineLen++] = static_cast<uint8_t>(byte);
            ch.lineBuf[ch.lineBufLen++] = static_cast<uint8_t>(byte);
        }
        byte = FrameByte();
        if (byte == kFramePending) {
            *length = 0;
            return kNothing;
        }
        if (byte == kFrameTimedOut) {
            error = kTimeOut;
            break;
        }
        if (byte == kCR) {
            endedByCr = true;
            break;
        }
    }
    ch.rxFrame = kFrameNone;
    // lineBuf holds this line's bytes alone.
    int nonDigits = static_cast<int>(std::count_if(ch.lineBuf, ch.lineBuf + ch.lineBufLen,
                                                   [](uint8_t c) { return !IsDigit(c); }));
    if (endedByCr) {
        // A register that identifies itself has started afresh (switched
        // on, or asked to sign on): the rest of a message queued for it
        // before belongs to a conversation it no longer has, and going out
        // at this CR it would reach a new receipt. Nor do this CR and the
        // ones after it show that it took the lines sent before: switched
        // off, it never had them.
        if (ch.lineLen > 0 && ch.lineOut[0] == '!') {
            WithdrawMessage();
            ch.messageDropped += ch.messageSent - ch.messageTaken;
            ch.messageSent = ch.messageTaken;
        } else {
            LinesTaken();
        }
        if (QueueHoldsUnsentLine()) SendQueuedLine();
    }
    Consume(0, ch.rxPos);

    bool digitRules = !(flags & ECR_READ_NO_DIGIT_ACK) && error == 0;
    if (digitRules) {
        int digits = 0;
        while (digits < ch.lineBufLen && IsDigit(ch.lineBuf[digits]))
            ++digits;
        if (digits > 0) {
            if (ch.lineOut[ch.lineLen - 1] != '!') {
                Transmit(ch.lineBuf, digits);
                if (nonDigits > 0) ch.rxState = kRxReplyHeld;
            }
            std::memmove(ch.lineBuf, ch.lineBuf + digits,
                         static_cast<size_t>(ch.lineBufLen - digits));
            ch.lineBufLen -= digits;
        }
        // Digits alone are kept and go out in front of the next line.
        if (nonDigits == 0) {
            *length = 0;
            return kNothing;
        }
    }

    int count = ch.lineLen;
    if (count > *length - 1) {
        count = *length - 1;
        if (error == 0) error = kCut;
    }
    Deliver(ch.lineOut, count, length, buffer);
    ch.lineLen = 0;
    if (error == kTimeOut)
        ch.rxState = kRxIdle;
    else if (ch.rxState != kRxReplyHeld)
        ch.rxState = kRxReplyDue;
    return error;
}

int Link::ReceiveLeaderLine(int32_t* length, uint8_t* buffer) {
    EcrChannel& ch = Current();
    uint8_t leader = ch.rxBuf[0];
    // A line begun by an earlier call keeps its stored bytes; lineBufLen
    // counts them until the line ends.
    if (ch.rxFrame != kFrameLeaderLine) {
        ch.lineOut[0] = ch.lineBuf[0] = leader;
        ch.lineBufLen = 1;
        ch.rxFrame = kFrameLeaderLine;
    }
    int stored = ch.lineBufLen;
    int error = 0;
    bool endedByCr = false;
    // A full line (the leader and 24 bytes) ends there: registers send their
    // receipt lines back to back, so whatever comes next starts the next
    // frame and is left for it, a CR included.
    while (stored < ch.maxLeaderLine) {
        int byte = FrameByte();
        if (byte == kFramePending) {
            ch.lineBufLen = stored;
            *length = 0;
            return kNothing;
        }
        if (byte == kFrameTimedOut) {
            error = kTimeOut;
            break;
        }
        if (byte <= 0x08 || byte == kCR || byte == 0xFF) {
            endedByCr = byte == kCR;
            break;
        }
        uint8_t c = byte < 0x20 ? ' ' : static_cast<uint8_t>(byte);
        ch.lineOut[stored] = ch.lineBuf[stored] = c;
        ++stored;
    }
    ch.rxFrame = kFrameNone;
    bool quoted = leader == '"' && ch.lineOut[stored - 1] == '"' && endedByCr;
    int count = stored;
    if (count > *length - 1) {
        count = *length - 1;
        if (error == 0) error = kCut;
    }
    if (quoted) {
        ch.lineBufLen = stored;
        if (ch.rxState != kRxReplyHeld) ch.rxState = kRxReplyDue;
    } else {
        ch.lineBufLen = 0;
        ch.lineOut[0] = LeaderLetter(leader);
    }
    Consume(0, ch.rxPos);
    Deliver(ch.lineOut, count, length, buffer);
    ch.lineLen = 0;
    return error;
}

int Link::DeliverPiece(int32_t* length, uint8_t* buffer) {
    EcrChannel& ch = Current();
    int capacity = *length;
    int need = ch.binRemaining + 1;
    int take;
    if (ch.rxCount >= need) take = need;
    // A full receive buffer is handed on as it is: waiting for more could
    // never end, because nothing more fits.
    else if (ch.rxCount > capacity || ch.rxCount >= kRxBufSize)
        take = ch.rxCount;
    else {
        ch.rxState = kRxBinaryBlock;
        *length = 0;
        return kNothing;
    }
    take = std::min(take, capacity);
    buffer[0] = '&';
    std::memcpy(buffer + 1, ch.rxBuf + 1, static_cast<size_t>(take - 1));
    ch.binRemaining -= take - 1;
    *length = take;
    if (ch.binRemaining <= 0) {
        ch.rxState = kRxIdle;
        Consume(0, take);
        return 0;
    }
    ch.rxState = kRxBinaryBlock;
    Consume(1, take);
    return kMorePieces;
}

int Link::ReceiveBinaryBlock(int32_t* length, uint8_t* buffer) {
    EcrChannel& ch = Current();
    ch.rxBuf[0] = '&';
    ch.rxFrame = kFrameBlockLength;
    // The two length bytes follow the '|' at rxBuf[1] and rxBuf[2].
    while (ch.rxPos < 3) {
        int byte = FrameByte();
        if (byte == kFramePending) {
            *length = 0;
            return kNothing;
        }
        if (byte == kFrameTimedOut) {
            // The broken frame goes; the next frame starts after it.
            ch.rxFrame = kFrameNone;
            Consume(0, ch.rxPos);
            ch.rxState = kRxIdle;
            return Deliver(kNoText, 0, length, buffer) + kTimeOut;
        }
    }
    ch.rxFrame = kFrameNone;
    ArmTimer(kByteTimeoutMs);
    ch.binRemaining = ch.rxBuf[1] + 256 * ch.rxBuf[2];
    if (ch.binRemaining == 0) ch.binRemaining = 65536;
    Consume(1, 3);
    return DeliverPiece(length, buffer);
}

int Link::ContinueBinaryBlock(int32_t* length, uint8_t* buffer) {
    EcrChannel& ch = Current();
    int before = ch.rxCount;
    ReadPort();
    if (ch.rxCount > before) ArmTimer(kByteTimeoutMs);
    int result = DeliverPiece(length, buffer);
    if (result != kNothing) return result;
    if (TimerExpired() || ch.hungUp) {
        // Everything buffered belongs to the broken block.
        ch.rxState = kRxIdle;
        ch.timerLimit = 0;
        Consume(0, ch.rxCount);
        return Deliver(kNoText, 0, length, buffer) + kTimeOut;
    }
    return kNothing;
}

int Link::ReadChannel(int flags, int32_t* length, uint8_t* buffer) {
    EcrChannel& ch = Current();
    if (ch.handle == 0) {
        *length = 0;
        return kNothing;
    }
    if (ch.mode == kModeRaw) return ReadRaw(flags, length, buffer);
    switch (ch.rxFrame) {
    case kFrameTextLine:
        return ReceiveTextLine(flags, length, buffer);
    case kFrameLeaderLine:
        return ReceiveLeaderLine(length, buffer);
    case kFrameBlockLength:
        return ReceiveBinaryBlock(length, buffer);
    default:
        break;
    }
    if (ch.rxState == kRxReplyDue || ch.rxState == kRxReplyHeld)
        SendAcknowledgement();
    else if (ch.rxState == kRxBinaryBlock)
        return ContinueBinaryBlock(length, buffer);

    int byte;
    for (;;) {
        ch.rxState = kRxIdle;
        ch.timerLimit = 0;
        ch.lineBufLen = 0;
        byte = GetByte();
        if (byte < 0) {
            *length = 0;
            return kNothing;
        }
        if (byte != kCR) break;
        // A lone CR asks for the next queued line, or is answered with one.
        LinesTaken();
        if (QueueHoldsUnsentLine()) {
            SendQueuedLine();
        } else {
            EmptyQueue();
            if (flags & ECR_READ_EMPTY_MESSAGE) break;
            Transmit(nullptr, 0);
        }
        Consume(0, ch.rxPos);
    }

    switch (ClassifyFirstByte(static_cast<uint8_t>(byte))) {
    case FrameKind::BinaryBlock:
        return ReceiveBinaryBlock(length, buffer);
    case FrameKind::LeaderLine:
        return ReceiveLeaderLine(length, buffer);
    case FrameKind::Filler:
        Consume(0, ch.rxPos);
        *length = 0;
        return kNothing;
    case FrameKind::Signal:
        Consume(0, ch.rxPos);
        return Deliver(reinterpret_cast<const uint8_t*>("h"), 1, length, buffer);
    case FrameKind::Ready:
        Consume(0, ch.rxPos);
        ch.rxState = kRxReplyDue;
        return Deliver(kNoText, 0, length, buffer);
    case FrameKind::Refusal:
        Consume(0, ch.rxPos);
        EmptyQueue();
        ch.rxState = kRxIdle;
        return Deliver(reinterpret_cast<const uint8_t*>("G"), 1, length, buffer);
    case FrameKind::TextLine:
        break;
    }
    return ReceiveTextLine(flags, length, buffer);
}

void Link::MarkQuietPorts(int32_t channel) {
    PortHandle ports[kChannelCount];
    EcrChannel* watched[kChannelCount];
    bool ready[kChannelCount] = {};
    int count = 0;
    for (int n = 1; n <= kChannelCount; ++n) {
        EcrChannel& ch = channelTable[n];
        if ((channel != 0 && n != channel) || ch.handle == 0 || ch.hungUp) continue;
        watched[count] = &ch;
        ports[count++] = ch.handle;
    }
    if (count == 0 || ops.pollReady == nullptr) return;
    ops.pollReady(ops.context, ports, count, ready);
    for (int i = 0; i < count; ++i)
        watched[i]->portQuiet = !ready[i];
}

int Link::ScanChannels(int flags, int32_t* channel, int32_t* length, uint8_t* buffer) {
    int capacity = *length;
    MarkQuietPorts(*channel);
    if (*channel != 0) {
        currentChannel = *channel;
        *length = capacity;
        int result = ReadChannel(flags, length, buffer);
        channelTable[*channel].portQuiet = false;
        if (result == 0) lastServedChannel = *channel;
        return result;
    }
    int start =
        (lastServedChannel >= 1 && lastServedChannel <= kChannelCount) ? lastServedChannel : 1;
    for (int k = 0; k < kChannelCount; ++k) {
        int number = (start - 1 + k) % kChannelCount + 1;
        currentChannel = number;
        *length = capacity;
        int result = ReadChannel(flags, length, buffer);
        channelTable[number].portQuiet = false;
        if (result == kNothing && HangUpToReport(channelTable[number])) {
            *channel = number;
            *length = 0;
            return -1;
        }
        if (result == kNothing) continue;
        if (result == 0) lastServedChannel = number;
        *channel = number;
        return result;
    }
    *length = 0;
    return kNothing;
}

// A device that hung up (a USB adapter pulled out) never sends again on this
// handle; a caller that scans is told so once, after everything the device
// sent before has been delivered, so that it can close the channel and open
// the port anew. Told more often, it would hear of it instead of the others.
bool Link::HangUpToReport(EcrChannel& ch) {
    if (ch.handle == 0 || !ch.hungUp || ch.hangUpReported || ch.rxCount > 0) return false;
    ch.hangUpReported = true;
    return true;
}

// Sleeps until one of the channels that can still deliver has input, or a
// frame timer runs out. False when no channel could ever deliver again.
// A scan that swallowed a frame (a filler byte, digits kept for the next
// line) may leave whole frames behind it in the buffer: those are read at
// once, without a sleep. A frame under way (a line half received, a binary
// block) waits for its missing bytes, at most until its time runs out.
bool Link::WaitForInput(int32_t channel) {
    PortHandle ports[kChannelCount];
    int count = 0;
    int timeout = kLongestIdleWaitMs;
    for (int n = 1; n <= kChannelCount; ++n) {
        const EcrChannel& ch = channelTable[n];
        if ((channel != 0 && n != channel) || ch.handle == 0) continue;
        if (ch.rxState != kRxBinaryBlock && ch.rxPos < ch.rxCount) return true;
        if (ch.hungUp) continue;
        ports[count++] = ch.handle;
        int remaining = TimerRemainingMs(ch);
        if (remaining >= 0) timeout = std::min(timeout, remaining);
    }
    if (count == 0) return false;
    ops.waitReadable(ops.context, ports, count, timeout);
    return true;
}

int32_t Link::Read(int32_t* flags, int32_t* channel, int32_t* length, char* buffer) {
    if (flags == nullptr || channel == nullptr || length == nullptr || buffer == nullptr) return -1;
    // A message needs room for a byte and its NUL, a piece for '&' and data.
    if (*length < 2 || *channel < 0 || *channel > kChannelCount) {
        *flags = -1;
        return -1;
    }
    int entryFlags = *flags;
    auto* bytes = reinterpret_cast<uint8_t*>(buffer);
    int32_t capacity = *length;
    for (;;) {
        *length = capacity;
        int result = ScanChannels(entryFlags, channel, length, bytes);
        if (result != kNothing || (entryFlags & ECR_READ_NOWAIT)) {
            *flags = result;
            return result;
        }
        // Waiting for a message that no open channel can bring would never
        // end; say so instead of hanging the caller.
        if (!WaitForInput(*channel)) {
            *flags = -1;
            return -1;
        }
    }
}

} // namespace vemo::link
