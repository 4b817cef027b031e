// The transmit queue: messages cut into lines of at most 16 bytes, the
// first sent at once, each further one when the register asks with a CR.
#include "Link.h"

#include "LineCutter.h"

#include <algorithm>
#include <cstring>

namespace vemo::link {

bool Link::QueueHoldsUnsentLine() const {
    const EcrChannel& ch = channelTable[currentChannel];
    return ch.txFill > 0 && ch.txSent < ch.txFill;
}

void Link::EmptyQueue() {
    EcrChannel& ch = Current();
    ch.txFill = 0;
    ch.txSent = 0;
    ch.txLineCount = 0;
    ch.txNextLine = 0;
}

void Link::SendQueuedLine() {
    EcrChannel& ch = Current();
    if (ch.txNextLine >= ch.txLineCount) {
        EmptyQueue();
        return;
    }
    int end = ch.txLineEnd[ch.txNextLine++];
    // The line's bytes and its CR; the NUL only marks the end in the queue.
    RawWrite(ch.txQueue + ch.txSent, end - ch.txSent);
    ch.txSent = end + 1;
    if (ch.txSent >= ch.txFill) EmptyQueue();
}

int32_t Link::Transmit(const uint8_t* data, int length) {
    EcrChannel& ch = Current();
    int i = 0;
    do {
        int cut = NextLineCut(data, length, i);
        for (; i < cut; ++i) {
            ch.txQueue[ch.txFill++] = data[i];
            if (ch.txFill > kTxOverflowMark) {
                EmptyQueue();
                return 1;
            }
        }
        // The queue never holds more than 1024 bytes: its last byte stays
        // unused, as a line of data can never reach it (the overflow mark
        // stops the data at 1022, its CR and NUL end at 1024). A lone-CR line
        // has no data byte to stop it, so it is held to the same limit here.
        if (ch.txFill + 2 > kTxQueueSize - 1) {
            EmptyQueue();
            return 1;
        }
        ch.txQueue[ch.txFill++] = kCR;
        ch.txLineEnd[ch.txLineCount++] = static_cast<int16_t>(ch.txFill);
        ch.txQueue[ch.txFill++] = 0;
    } while (i < length);

    if (ch.txSent == 0 && ch.rxState != kRxReplyHeld) SendQueuedLine();
    ch.rxState = kRxIdle;
    return 0;
}

int32_t Link::Write(int32_t* result, int32_t* channel, int32_t length, const char* data) {
    if (result == nullptr || channel == nullptr) return -1;
    if (*channel == 0) *channel = lastServedChannel;
    int32_t number = *channel;
    if (number < 1 || number > kChannelCount || channelTable[number].handle == 0 ||
        (length > 0 && data == nullptr)) {
        *result = -1;
        return -1;
    }
    EcrChannel& ch = channelTable[number];
    if (length < 0) {
        ch.mode = *result == kModeRaw ? kModeRaw : kModeLine;
        return *result;
    }
    currentChannel = number;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    if (ch.mode == kModeRaw) {
        // Raw data goes out as given, in pieces the write buffer holds.
        for (int done = 0; done < length;) {
            int piece = std::min(length - done, kTxQueueSize);
            RawWrite(bytes + done, piece);
            done += piece;
        }
        ch.rxState = kRxIdle;
        *result = 0;
        return 0;
    }
    *result = Transmit(bytes, length);
    return *result;
}

} // namespace vemo::link
