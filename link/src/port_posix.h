#pragma once

#include "DevicePath.h"
#include "PortOps.h"

namespace vemo::link {

// The platform layer for Linux and other POSIX systems: terminals opened
// exclusively (TIOCEXCL and an advisory lock), raw 8-bit termios, poll() for
// every wait, CLOCK_MONOTONIC for the timer.
const PortOps& PosixPortOps();

} // namespace vemo::link
