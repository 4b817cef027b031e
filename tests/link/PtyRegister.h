#pragma once

#include <chrono>
#include <string>

// The far end of a pseudo-terminal, played by a test: the slave path is the
// station's port, the master is the register's side of the cable.
class PtyRegister {
  public:
    PtyRegister();
    ~PtyRegister();
    PtyRegister(const PtyRegister&) = delete;
    PtyRegister& operator=(const PtyRegister&) = delete;

    const std::string& Path() const { return path; }
    int MasterFd() const { return master; }
    // The test keeps a descriptor of the slave side without a lock, so it can
    // read the line settings that the station applied.
    int SlaveFd() const { return slave; }
    void Send(const std::string& bytes);
    // Reads until `count` bytes came or the deadline passed.
    std::string Receive(size_t count,
                        std::chrono::milliseconds deadline = std::chrono::milliseconds(2000));
    // Everything that arrives within the quiet period.
    std::string Drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(50));
    void Unplug();

  private:
    int master = -1;
    int slave = -1;
    std::string path;
};
