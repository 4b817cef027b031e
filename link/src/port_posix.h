#pragma once

#include "PortOps.h"

namespace vemo::link {

// The platform layer for Linux and other POSIX systems: terminals opened
// exclusively (TIOCEXCL and an advisory lock), raw 8-bit termios, poll() for
// every wait, CLOCK_MONOTONIC for the timer.
const PortOps& PosixPortOps();

// Maps a port name to a device path: "COMn" (as Windows-era port lists hold)
// becomes /dev/ttyS(n-1); anything else is taken as a path. Returns false
// when the result does not fit.
bool DevicePathForPort(const char* portName, char* path, int capacity);

} // namespace vemo::link
