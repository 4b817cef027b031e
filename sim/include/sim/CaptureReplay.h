#pragma once

#include "sim/PseudoTerminal.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vemo::sim {

// One chunk of a capture that the station's link library wrote
// (VEMO_CAPTURE, `vemo --capture`, `VemoMngr --capture`): the bytes one port
// read or write passed, on one channel.
struct CaptureChunk {
    int line = 0; // in the capture file, for the messages
    int channel = 0;
    bool fromRegister = false;
    std::string bytes;
};

struct CaptureFile {
    std::vector<CaptureChunk> chunks;
    std::string error; // why the capture cannot be played; "" when it can
};

CaptureFile ParseCapture(std::string_view text);
CaptureFile ReadCaptureFile(const std::string& path);

// Plays the registers' side of a capture against a station, each channel on
// a pseudo-terminal of its own: a register chunk goes out once every byte
// the station sent before it on that channel has come, and each byte that
// comes is held against the capture. The first byte that differs, or a
// station that falls silent before the capture's end, ends the replay.
class CaptureReplay {
  public:
    struct Outcome {
        bool matched = false;
        std::string message;
    };

    explicit CaptureReplay(std::vector<CaptureChunk> chunks);
    ~CaptureReplay();
    CaptureReplay(const CaptureReplay&) = delete;
    CaptureReplay& operator=(const CaptureReplay&) = delete;

    // The channels the capture uses, ascending.
    std::vector<int> channels() const;
    std::string slavePath(int channel) const;
    // "Ports.txt" in folder: line n names channel n's pseudo-terminal (empty
    // for a channel the capture does not use). False when it cannot be
    // written.
    bool writePortsFile(const std::string& folder, int baudRate = 9600) const;

    // Plays the whole capture. `patience`: how long the station may stay
    // silent while the capture says it sends.
    Outcome run(std::chrono::milliseconds patience);

  private:
    struct Channel;

    bool takeInput(int timeoutMs);
    bool waitForStation(int channel, std::size_t count, std::chrono::milliseconds patience);
    bool send(Channel& channel, const std::string& bytes);
    bool compare(int number, Channel& channel);
    std::string describe(int number, const Channel& channel, std::size_t offset) const;

    std::vector<CaptureChunk> chunks;
    std::map<int, std::unique_ptr<Channel>> lines;
    Outcome failure;
    bool failed = false;
};

} // namespace vemo::sim
