#pragma once

namespace vemo::link {

// Maps a port name to a device path: "COMn" (as Windows-era port lists hold)
// becomes /dev/ttyS(n-1); anything else is taken as a path. Returns false
// when the result does not fit. The station compiles it too, to name the
// device when it tells why a port did not open.
bool DevicePathForPort(const char* portName, char* path, int capacity);

} // namespace vemo::link
