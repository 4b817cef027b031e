#pragma once

#include "PortOps.h"

#include <cstdint>
#include <cstdio>

namespace vemo::link {

// A record of the traffic of every channel, for support: a PortOps table
// that hands each call on to another table and writes every byte read or
// written to a text file, so the protocol code neither knows nor changes.
//
// One line per chunk, as the port passed it:
//   <seconds since the capture began> <channel> R|S <hex> <text>
// R for bytes from the register, S for bytes the station sent; the text is
// the bytes with every one outside ' '..'~' shown as '.'. Opening and closing
// a port are lines "<seconds> <channel> open <device>" and "... close".
// Lines starting with '#' are comments.
class Capture {
  public:
    Capture() = default;
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    ~Capture();

    // Starts writing to `path` (replacing it); false when it cannot be
    // created. Only one start per capture.
    bool Start(const PortOps& inner, const char* path);
    bool Active() const { return file != nullptr; }
    // The table to give the link: the inner one, recorded.
    const PortOps& Ops() const { return ops; }

    // The link put the port it opened on `channel`; chunks on it are
    // recorded under that number from now on.
    void NameChannel(PortHandle port, int channel, const char* device);

  private:
    struct Port {
        PortHandle handle = 0;
        int channel = 0;
    };
    static Capture& Self(void* context) { return *static_cast<Capture*>(context); }
    int ChannelOf(PortHandle port) const;
    void Line(PortHandle port, char direction, const uint8_t* bytes, int count);
    void Event(int channel, const char* what, const char* device);
    double Seconds() const;

    const PortOps* inner = nullptr;
    PortOps ops;
    std::FILE* file = nullptr;
    uint64_t startMicros = 0;
    // Every port opened and not yet closed: at most the eight channels, and
    // one being opened.
    Port ports[kChannelCount + 1];
};

} // namespace vemo::link
