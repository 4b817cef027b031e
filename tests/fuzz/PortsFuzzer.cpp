// "Ports.txt" of any content: what the station keeps of it writes back to a
// file that reads the same, and every port name and rate it holds can be
// handed to EcrOpen, which opens it or refuses it cleanly.
#include "FuzzSupport.h"

#include "Link.h"
#include "MemoryLine.h"
#include "port_posix.h"

#include "engine/PortsConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

void RequireSamePorts(const PortsConfig& a, const PortsConfig& b) {
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        const auto n = static_cast<std::size_t>(ecr);
        fuzz::Require(a.baudRates[n] == b.baudRates[n], "a rate reads back otherwise");
        fuzz::Require(PortsConfig::PortToOpen(a.portNames[n]) ==
                          PortsConfig::PortToOpen(b.portNames[n]),
                      "a port reads back otherwise");
    }
}

// Opens every register's port on a line where the device exists.
void OpenEvery(const PortsConfig& ports) {
    using vemo::link::testing::MemoryLine;
    MemoryLine line;
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        const std::string name =
            PortsConfig::PortToOpen(ports.portNames[static_cast<std::size_t>(ecr)]);
        char path[vemo::link::kMaxPortNameLength + 16];
        if (vemo::link::DevicePathForPort(name.c_str(), path, sizeof path)) line.Add(path);
    }
    auto link = std::make_unique<vemo::link::Link>(line.Ops());
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        const std::string name =
            PortsConfig::PortToOpen(ports.portNames[static_cast<std::size_t>(ecr)]);
        int32_t channel = ecr;
        const int32_t result =
            link->Open(name.c_str(), &channel, ports.baudRates[static_cast<std::size_t>(ecr)]);
        fuzz::Require(result == channel && (result == -1 || result == ecr),
                      "EcrOpen answered out of turn");
        if (result == ecr)
            fuzz::Require(std::strcmp(link->Channel(ecr).portName, name.c_str()) == 0,
                          "a channel holds another name");
    }
    link->Close(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    PortsConfig ports;
    ports.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::string& name : ports.portNames)
        fuzz::Require(name.find('\n') == std::string::npos, "a port name spans lines");

    const std::string saved = ports.Format();
    PortsConfig reread;
    reread.LoadFromText(saved);
    RequireSamePorts(ports, reread);
    fuzz::Require(reread.Format() == saved, "a second save of the ports differs");

    OpenEvery(ports);
    return 0;
}
