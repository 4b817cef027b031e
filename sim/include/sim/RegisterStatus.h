#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vemo::sim {

// What a test can observe of one emulated register's conversation.
struct RegisterStatus {
    bool signedOn = false; // its identification was acknowledged
    bool silent = false;
    bool unplugged = false;
    bool idle = false; // nothing queued, nothing awaited
    bool programmingSession = false;
    std::vector<std::string> linesReceived; // station lines, CR removed; the last 10000 or fewer
    std::vector<int> dumpsSent;             // request codes answered
    std::vector<std::string> receiptLinesSent;
    int readySent = 0; // lone CRs sent after handling a line
    int keepAlivesSent = 0;
    int enteredSent = 0; // "E"
    int refusedSent = 0; // "G"
    int identificationsSent = 0;
    int acknowledgementsRight = 0;
    int acknowledgementsWrong = 0;
    int acknowledgementsReplaced = 0; // the station answered with its own line
    int acknowledgementsMissing = 0;
    std::vector<std::string> wrongAcknowledgements; // "expected|received"
    size_t bytesSent = 0;
};

} // namespace vemo::sim
