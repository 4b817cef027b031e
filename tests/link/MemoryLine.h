#pragma once

#include "PortOps.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vemo::link::testing {

// Registers on in-memory lines, with a clock that only moves when the link
// waits or sleeps: time-outs of 800 ms cost nothing and happen exactly.
class MemoryLine {
  public:
    struct Port {
        std::string path;
        bool open = false;
        bool hungUp = false;
        // Hangs up once its last arrival has been read, as a register that
        // is unplugged after its last word.
        bool hangUpWhenDrained = false;
        std::string input;   // arrived, not yet read by the station
        std::string written; // everything the station sent
        // Bytes that arrive later, at a time of the clock.
        std::multimap<uint64_t, std::string> arrivals;
        int writeRoom = 1 << 30; // bytes the line takes per write call
        LineSettings settings;
    };

    MemoryLine();
    const PortOps& Ops() const { return ops; }

    Port& Add(const std::string& path);
    Port& At(const std::string& path);
    // Bytes that arrive afterMs from now.
    void SendLater(const std::string& path, uint64_t afterMs, const std::string& bytes);
    std::string TakeWritten(const std::string& path);

    uint64_t nowMicros = 1000000;
    uint64_t sleptMicros = 0;

  private:
    void Release();
    static MemoryLine& Self(void* context) { return *static_cast<MemoryLine*>(context); }
    Port* ByHandle(PortHandle handle);

    std::vector<Port> ports;
    PortOps ops;
};

} // namespace vemo::link::testing
