#pragma once

#include <string>

namespace vemo::sim {

// The register's end of a serial line: a pseudo-terminal master. The slave
// side is opened here too and kept open, set raw, so that bytes sent before
// the station opens the port are neither echoed nor translated, and so that
// the master does not read as hung up while the station has it closed.
class PseudoTerminal {
  public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isOpen() const { return masterFd >= 0; }
    int master() const { return masterFd; }
    const std::string& slavePath() const { return path; }
    // The baud rate the station set on its side; 9600 when unknown.
    int baudRate() const;
    // Bytes sent to the station that it has not read yet.
    int unreadByStation() const;
    // Unplugging: closes both ends, the slave path disappears.
    void close();

  private:
    int masterFd = -1;
    int slaveFd = -1;
    std::string path;
};

} // namespace vemo::sim
