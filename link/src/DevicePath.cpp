/*
 * Turns a COM-style port name into a serial device path, and passes any other name through
 * unchanged.
 */
#include "DevicePath.h"

#include <cstdio>

namespace vemo::link {

bool DevicePathForPort(const char* portName, char* path, int capacity) {
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    // The prefix match ignores case, and the first digit must be 1 to 9, so "COM0" is taken as a
    // plain path.
    bool comName = upper(portName[0]) == 'C' && upper(portName[1]) == 'O' &&
                   upper(portName[2]) == 'M' && portName[3] >= '1' && portName[3] <= '9';
    long number = 0;
    for (int i = 3; comName && portName[i] != '\0'; ++i) {
        // Any non-digit, or a number that has grown too large, makes the name a plain path: "com3"
        // becomes /dev/ttyS2, while "COM3a" is used as it stands.
        if (portName[i] < '0' || portName[i] > '9' || number > 9999)
            comName = false;
        else
            number = number * 10 + (portName[i] - '0');
    }
    int written =
        comName ? std::snprintf(path, static_cast<size_t>(capacity), "/dev/ttyS%ld", number - 1)
                : std::snprintf(path, static_cast<size_t>(capacity), "%s", portName);
    // snprintf returns the length it needed, so a value of capacity or more means the path was
    // cut.
    return written >= 0 && written < capacity;
}

} // namespace vemo::link
