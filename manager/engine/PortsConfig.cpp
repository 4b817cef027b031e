/*
 * Reads and writes the rate and port name of each register, one line per register, and maps rates
 * to the ports form's item indexes and back. Loading resets to the defaults first, so a register
 * without a line keeps 9600 and no port.
 */
#include "engine/PortsConfig.h"

#include "common/TextLines.h"
#include "common/WholeFile.h"
#include "files/AtomicFileWriter.h"

#include <algorithm>
#include <charconv>

PortsConfig::PortsConfig() {
    baudRates.fill(DefaultBaudRate);
}

void PortsConfig::Load(const std::string& path) {
    portNames.fill(std::string());
    baudRates.fill(DefaultBaudRate);
    auto content = ReadWholeFile(path);
    // A file that cannot be read leaves the defaults set just above.
    if (auto* text = std::get_if<std::string>(&content)) LoadFromText(*text);
}

void PortsConfig::LoadFromText(std::string_view content) {
    portNames.fill(std::string());
    baudRates.fill(DefaultBaudRate);
    const auto lines = SplitTextLines(content);
    for (int ecr = 1; ecr <= EcrCount && ecr <= static_cast<int>(lines.size()); ++ecr) {
        std::string_view line = lines[static_cast<std::size_t>(ecr - 1)];
        std::size_t at = line.find_first_not_of(' ');
        if (at == std::string_view::npos) at = line.size();
        int32_t rate = 0;
        // from_chars reads the leading digits: for "9600 COM1" the rate is 9600 and stop points at
        // " COM1", so the stored name keeps its blank.
        auto [stop, error] = std::from_chars(line.data() + at, line.data() + line.size(), rate);
        // A line without a rate leaves the register at the default rate;
        // what follows is still its port.
        if (error == std::errc())
            baudRates[static_cast<std::size_t>(ecr)] = rate;
        else
            stop = line.data() + at;
        portNames[static_cast<std::size_t>(ecr)] = std::string(stop, line.data() + line.size());
    }
}

std::string PortsConfig::Format() const {
    std::string text;
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        // The name comes back with the separating blank in front of it;
        // written as it is, every save would add one more.
        std::string_view name = portNames[static_cast<std::size_t>(ecr)];
        // An all-blank name gives npos, which min turns into the whole size, leaving an empty
        // name.
        name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
        text += std::to_string(baudRates[static_cast<std::size_t>(ecr)]) + " " + std::string(name) +
                "\r\n";
    }
    return text;
}

std::optional<FileError> PortsConfig::Save(const std::string& path) const {
    return WriteFileWhole(path, Format());
}

std::string PortsConfig::PortToOpen(std::string_view name) {
    std::string port(name);
    // Every blank goes, inner ones too: " COM 1" opens as "COM1".
    port.erase(std::remove(port.begin(), port.end(), ' '), port.end());
    return port;
}

int PortsConfig::BaudIndex(int32_t rate) {
    for (std::size_t i = 0; i < BaudChoices.size(); ++i)
        if (BaudChoices[i] == rate) return static_cast<int>(i);
    // Index 2 is 9600 in BaudChoices.
    return 2;
}

int32_t PortsConfig::BaudForIndex(int index) {
    // An index out of range gives the default rate.
    if (index < 0 || index >= static_cast<int>(BaudChoices.size())) return DefaultBaudRate;
    return BaudChoices[static_cast<std::size_t>(index)];
}
