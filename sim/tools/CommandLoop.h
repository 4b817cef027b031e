#pragma once

#include "sim/RegisterEmulator.h"

#include <iosfwd>
#include <string>

namespace vemo::sim {

// The operator's console of ecrsim: one command a line on standard input.
class CommandLoop {
  public:
    CommandLoop(RegisterEmulator& emulator, std::ostream& out) : emulator(emulator), out(out) {}

    // Returns false when the command asks to quit.
    bool run(const std::string& line);
    static const char* help();

  private:
    void show(int number, const std::string& what);

    RegisterEmulator& emulator;
    std::ostream& out;
};

} // namespace vemo::sim
