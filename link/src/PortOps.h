#pragma once

#include "EcrChannel.h"

#include <cstdint>

namespace vemo::link {

// Line settings decoded from EcrOpen's lineConfig.
struct LineSettings {
    int baudRate = 9600; // 1200, 2400, 4800, 9600, 19200 or 38400
    int dataBits = 8;    // 5..8
    char parity = 'N';   // 'N', 'E', 'O', 'M' or 'S'
    int stopBits = 2;
};

// The operating system as the protocol code sees it: a small table of
// operations, so that the protocol holds no OS calls and tests or the fuzzer
// can put an in-memory line and a clock of their own in its place.
struct PortOps {
    void* context = nullptr;
    // Opens a device exclusively; returns 0 when it cannot be opened.
    PortHandle (*open)(void* context, const char* path) = nullptr;
    void (*configure)(void* context, PortHandle port, const LineSettings& settings) = nullptr;
    // Bytes that have arrived, without waiting: >0 bytes, 0 none, -1 the
    // device is gone (hang-up or read error).
    int (*read)(void* context, PortHandle port, uint8_t* buffer, int capacity) = nullptr;
    // Hands bytes to the device without waiting: the number accepted now
    // (possibly 0 on a full line), or -1 when the device is gone.
    int (*write)(void* context, PortHandle port, const uint8_t* data, int length) = nullptr;
    // Returns true when the device closed cleanly.
    bool (*close)(void* context, PortHandle port) = nullptr;
    // Monotonic clock in microseconds.
    uint64_t (*nowMicros)(void* context) = nullptr;
    // Sleeps until one of the ports has input or timeoutMs passed
    // (timeoutMs < 0: no limit). Returning early is allowed.
    void (*waitReadable)(void* context, const PortHandle* ports, int count,
                         int timeoutMs) = nullptr;
    // Without waiting, tells which of the ports have input or a hang-up to
    // report (ready[i] true): one call instead of a read per idle port.
    void (*pollReady)(void* context, const PortHandle* ports, int count, bool* ready) = nullptr;
    // Sleeps until the port can take output or timeoutMs passed.
    void (*waitWritable)(void* context, PortHandle port, int timeoutMs) = nullptr;
    void (*sleepMicros)(void* context, int64_t micros) = nullptr;
};

} // namespace vemo::link
