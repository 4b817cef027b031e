/*
 * Loads the capture, writes Ports.txt for its channels and prints each channel's port. It then
 * plays the capture against the station until it matches to the end, differs or times out. A
 * capture that cannot be read, or a Ports.txt that cannot be written, stops it before anything is
 * played.
 */
#include "ReplayCommand.h"

#include "sim/CaptureReplay.h"

#include <cerrno>
#include <cstring>
#include <iostream>

namespace vemo::sim {

int ReplayCapture(const std::string& captureFile, const std::string& folder, int baudRate,
                  int patienceSeconds) {
    CaptureFile capture = ReadCaptureFile(captureFile);
    if (!capture.error.empty()) {
        std::cerr << "ecrsim: " << captureFile << ": " << capture.error << "\n";
        return 2;
    }
    CaptureReplay replay(std::move(capture.chunks));
    if (!replay.writePortsFile(folder, baudRate)) {
        std::cerr << "ecrsim: cannot write " << folder << "/Ports.txt: " << std::strerror(errno)
                  << "\n";
        return 2;
    }
    for (int channel : replay.channels())
        std::cout << "ECR " << channel << " " << replay.slavePath(channel) << std::endl;
    const CaptureReplay::Outcome outcome = replay.run(std::chrono::seconds(patienceSeconds));
    if (!outcome.matched) {
        std::cout << "replay: DIFFERENT at " << outcome.message << std::endl;
        return 1;
    }
    std::cout << "replay: " << outcome.message << std::endl;
    return 0;
}

} // namespace vemo::sim
