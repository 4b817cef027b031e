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
    // Lines of the message still waiting will never go now.
    if (ch.message != 0)
        for (int line = ch.txNextLine; line < ch.txLineCount; ++line)
            if (ch.txLineMessage[line] == ch.message) ++ch.messageDropped;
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
    const int line = ch.txNextLine++;
    int end = ch.txLineEnd[line];
    if (ch.message != 0 && ch.txLineMessage[line] == ch.message) ++ch.messageSent;
    // The line's bytes and its CR; the NUL only marks the end in the queue.
    RawWrite(ch.txQueue + ch.txSent, end - ch.txSent);
    ch.txSent = end + 1;
    if (ch.txSent >= ch.txFill) EmptyQueue();
}

void Link::LinesTaken() {
    EcrChannel& ch = Current();
    ch.messageTaken = ch.messageSent;
}

int32_t Link::Transmit(const uint8_t* data, int length, uint32_t message) {
    EcrChannel& ch = Current();
    if (message != 0) {
        ch.message = message;
        ch.messageLines = ch.messageSent = ch.messageTaken = ch.messageDropped = 0;
    }
    // On an overflow the line being cut is the message's last, dropped with
    // everything queued.
    auto overflow = [&] {
        EmptyQueue();
        if (message != 0) {
            ++ch.messageLines;
            ++ch.messageDropped;
        }
        return 1;
    };
    int i = 0;
    do {
        int cut = NextLineCut(data, length, i);
        for (; i < cut; ++i) {
            ch.txQueue[ch.txFill++] = data[i];
            if (ch.txFill > kTxOverflowMark) return overflow();
        }
        // The queue never holds more than 1024 bytes: its last byte stays
        // unused, as a line of data can never reach it (the overflow mark
        // stops the data at 1022, its CR and NUL end at 1024). A lone-CR line
        // has no data byte to stop it, so it is held to the same limit here.
        if (ch.txFill + 2 > kTxQueueSize - 1) return overflow();
        ch.txQueue[ch.txFill++] = kCR;
        ch.txLineMessage[ch.txLineCount] = message;
        ch.txLineEnd[ch.txLineCount++] = static_cast<int16_t>(ch.txFill);
        ch.txQueue[ch.txFill++] = 0;
        if (message != 0) ++ch.messageLines;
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
    uint32_t message = ch.message + 1;
    if (message == 0) message = 1;
    *result = Transmit(bytes, length, message);
    return *result;
}

// Takes the lines of the channel's last message that have not gone out yet
// out of the queue; the library's own lines queued among them stay, in
// their order.
int Link::WithdrawMessage() {
    EcrChannel& ch = Current();
    if (ch.message == 0) return 0;
    int from = ch.txSent; // the first waiting line starts where the sent ones end
    int to = ch.txSent;
    int kept = ch.txNextLine;
    int withdrawn = 0;
    for (int line = ch.txNextLine; line < ch.txLineCount; ++line) {
        const int end = ch.txLineEnd[line]; // its NUL
        const int length = end + 1 - from;
        if (ch.txLineMessage[line] == ch.message) {
            ++withdrawn;
        } else {
            std::memmove(ch.txQueue + to, ch.txQueue + from, static_cast<size_t>(length));
            ch.txLineMessage[kept] = ch.txLineMessage[line];
            ch.txLineEnd[kept++] = static_cast<int16_t>(to + length - 1);
            to += length;
        }
        from = end + 1;
    }
    ch.txLineCount = kept;
    ch.txFill = to;
    ch.messageDropped += withdrawn;
    if (ch.txNextLine >= ch.txLineCount) EmptyQueue();
    return withdrawn;
}

int32_t Link::Queue(int32_t* channel, int32_t withdraw, int32_t* waiting, int32_t* sent,
                    int32_t* taken, int32_t* dropped) {
    if (channel == nullptr || waiting == nullptr || sent == nullptr || taken == nullptr ||
        dropped == nullptr)
        return -1;
    if (*channel == 0) *channel = lastServedChannel;
    int32_t number = *channel;
    if (number < 1 || number > kChannelCount || channelTable[number].handle == 0) return -1;
    currentChannel = number;
    const int32_t withdrawn = withdraw != 0 ? WithdrawMessage() : 0;
    const EcrChannel& ch = channelTable[number];
    *sent = ch.messageSent;
    *taken = ch.messageTaken;
    *dropped = ch.messageDropped;
    *waiting = ch.messageLines - ch.messageSent - ch.messageDropped;
    return withdrawn;
}

} // namespace vemo::link
