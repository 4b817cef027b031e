#pragma once

#include <cstring>
#include <string>

namespace vemo::link {

// Maps a port name to a device path: "COMn" (as Windows-era port lists hold)
// becomes /dev/ttyS(n-1); anything else is taken as a path. Returns false
// when the result does not fit. The station compiles it too, to name the
// device when it tells why a port did not open.
bool DevicePathForPort(const char* portName, char* path, int capacity);

// The same for the station's own use: the path the link opens for a port
// name, or the name itself when no path can be made of it.
inline std::string DevicePathOf(const std::string& portName) {
    std::string path(portName.size() + 16, '\0');
    if (!DevicePathForPort(portName.c_str(), path.data(), static_cast<int>(path.size())))
        return portName;
    path.resize(std::strlen(path.c_str()));
    return path;
}

} // namespace vemo::link
