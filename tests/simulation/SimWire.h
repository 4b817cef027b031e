#pragma once

#include "SimClock.h"
#include "SimRegister.h"

#include "PortOps.h"

#include <memory>
#include <string>
#include <vector>

namespace vemo::simulation {

// The serial lines as the link library's platform layer sees them: port
// "simN" is register N, bytes written reach the register at once, bytes the
// register has said are read when they have left it. Waits inside the link
// (the write gap, a frame's next byte) move the simulated clock, so that a
// broken frame times out after exactly 800 ms of simulated time.
class SimWire {
  public:
    SimWire(SimClock& clock, std::vector<std::unique_ptr<SimRegister>>& registers);
    SimWire(const SimWire&) = delete;
    SimWire& operator=(const SimWire&) = delete;

    const vemo::link::PortOps& Ops() const { return ops_; }
    static std::string PortName(int ecr) { return "sim" + std::to_string(ecr); }

  private:
    static SimWire& Self(void* context) { return *static_cast<SimWire*>(context); }
    SimRegister* At(vemo::link::PortHandle handle);
    void Advance(Micros to);

    SimClock& clock_;
    std::vector<std::unique_ptr<SimRegister>>& registers_;
    std::vector<bool> open_;
    vemo::link::PortOps ops_;
};

} // namespace vemo::simulation
