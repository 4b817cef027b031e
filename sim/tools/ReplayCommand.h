#pragma once

#include <string>

namespace vemo::sim {

// `ecrsim --replay FILE`: the registers' side of a capture played against
// the station that opens the ports written to folder's "Ports.txt". Prints
// the ports, then how the replay ended. Exit status: 0 the station sent what
// the capture holds, 1 it did not, 2 the capture cannot be played.
int ReplayCapture(const std::string& captureFile, const std::string& folder, int baudRate,
                  int patienceSeconds);

} // namespace vemo::sim
