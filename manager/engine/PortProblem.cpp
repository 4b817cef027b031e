#include "engine/PortProblem.h"

#include "DevicePath.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

std::string PortOpenProblem(const std::string& portName) {
    const std::string path = vemo::link::DevicePathOf(portName);
    // Root passes the access check whatever the mode; the device type still
    // tells a mistyped file name from a port.
    if (::access(path.c_str(), R_OK | W_OK) != 0) return PortProblemText(path, errno);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return PortProblemText(path, errno);
    return PortProblemText(path, S_ISCHR(st.st_mode) ? 0 : ENOTTY);
}

std::string PortProblemText(const std::string& devicePath, int error) {
    switch (error) {
    case 0:
        return {};
    case EACCES:
    case EPERM:
        // Debian gives the serial devices to the dialout group.
        return devicePath + ": permission denied — add the user to the dialout group";
    case ENOENT:
    case ENOTDIR:
        return devicePath + ": no such port";
    case ENOTTY:
        return devicePath + ": not a serial port";
    default:
        return devicePath + ": " + std::strerror(error);
    }
}

std::string PortProblemsLine(const OneBasedArray<std::string, EcrCount>& problems) {
    std::string line;
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        if (problems[ecr].empty()) continue;
        if (!line.empty()) line += "; ";
        line += "ECR " + std::to_string(ecr) + ", " + problems[ecr];
    }
    return line;
}
