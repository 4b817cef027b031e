#pragma once

#include "EcrChannel.h"
#include "PortOps.h"

#include <cstdint>

namespace vemo::link {

// The link library's whole state: the channel table and the routines that
// run on it. The exports drive one static instance over the POSIX
// platform layer; tests and the fuzzer make their own over an in-memory line.
// Single-threaded by design: every routine works on currentChannel.
class Link {
  public:
    explicit Link(const PortOps& ops) : ops(ops) {}
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    int32_t Open(const char* portName, int32_t* channel, int32_t lineConfig);
    int32_t Read(int32_t* flags, int32_t* channel, int32_t* length, char* buffer);
    int32_t Write(int32_t* result, int32_t* channel, int32_t length, const char* data);
    int32_t Close(int32_t channel);
    int32_t Queue(int32_t* channel, int32_t withdraw, int32_t* waiting, int32_t* sent,
                  int32_t* taken, int32_t* dropped);

    const EcrChannel& Channel(int number) const { return channelTable[number]; }

  private:
    EcrChannel& Current() { return channelTable[currentChannel]; }

    // Timer of the current channel.
    void ArmTimer(uint32_t ms);
    bool TimerExpired();
    int TimerRemainingMs(const EcrChannel& channel) const;
    uint32_t ElapsedMs(uint64_t start) const;

    // Port access of the current channel.
    void ReadPort();
    int GetByte();
    int GetByteTimed();
    // The next byte of the frame under way without waiting, or one of:
    static constexpr int kFramePending = -1;  // none yet, the frame's time runs on
    static constexpr int kFrameTimedOut = -2; // none for too long, or never again
    int FrameByte();
    void Consume(int start, int end);
    bool FlushPendingWrite();
    void WaitForPendingWrite(uint32_t limitMs);
    void RawWrite(const uint8_t* data, int length);

    // Transmit queue of the current channel. `message` numbers a message of
    // EcrWrite; 0 marks the library's own lines.
    int32_t Transmit(const uint8_t* data, int length, uint32_t message = 0);
    void SendQueuedLine();
    bool QueueHoldsUnsentLine() const;
    void EmptyQueue();
    // The register's CR: every line sent so far has been taken.
    void LinesTaken();
    int WithdrawMessage();

    // Receive side of the current channel.
    int ReadChannel(int flags, int32_t* length, uint8_t* buffer);
    int ReadRaw(int flags, int32_t* length, uint8_t* buffer);
    void SendAcknowledgement();
    void DropFrameUnderWay();
    int ReceiveTextLine(int flags, int32_t* length, uint8_t* buffer);
    int ReceiveLeaderLine(int32_t* length, uint8_t* buffer);
    int ReceiveBinaryBlock(int32_t* length, uint8_t* buffer);
    int ContinueBinaryBlock(int32_t* length, uint8_t* buffer);
    int DeliverPiece(int32_t* length, uint8_t* buffer);
    int ScanChannels(int flags, int32_t* channel, int32_t* length, uint8_t* buffer);
    bool HangUpToReport(EcrChannel& channel);
    bool WaitForInput(int32_t channel);
    void MarkQuietPorts(int32_t channel);

    const PortOps& ops;
    EcrChannel channelTable[kChannelCount + 1]; // index 0 unused
    int32_t currentChannel = 0;
    int32_t lastServedChannel = 0;
};

} // namespace vemo::link
