#pragma once

#include "common/FileError.h"
#include "image/EcrFlags.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Port name and baud rate per register, as "Ports.txt" keeps them: one line
// per register, the rate, a blank and the port name.
class PortsConfig {
  public:
    static constexpr int32_t DefaultBaudRate = 9600;
    // The rates the ports form offers, by item index.
    static constexpr std::array<int32_t, 4> BaudChoices = {1200, 4800, 9600, 38400};

    PortsConfig();

    // `LoadPorts`: defaults, then the lines of the file; a missing file keeps
    // the defaults.
    void Load(const std::string& path);
    void LoadFromText(std::string_view content);
    // Writes all eight lines whole, or leaves the old file as it was.
    std::optional<FileError> Save(const std::string& path) const;
    std::string Format() const;

    // The name as stored keeps its blanks; the port is opened without them.
    static std::string PortToOpen(std::string_view name);
    // Item index of the form for a rate (rates it does not offer show as 9600).
    static int BaudIndex(int32_t rate);
    static int32_t BaudForIndex(int index);

    std::array<std::string, EcrCount + 1> portNames; // [1..8]
    std::array<int32_t, EcrCount + 1> baudRates{};   // [1..8]
};
