#pragma once

#include "sim/AckExpectation.h"
#include "sim/KeyInterpreter.h"
#include "sim/LineOutput.h"
#include "sim/PseudoTerminal.h"
#include "sim/RegisterMemory.h"
#include "sim/RegisterStatus.h"

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vemo::sim {

// One cash register on its pseudo-terminal: the conversation with the
// station, its memory and its faults. Not thread-safe: the emulator calls
// it from its one thread, and the test API under the emulator's lock.
class EmulatedRegister {
  public:
    using Clock = std::chrono::steady_clock;

    struct Timing {
        std::chrono::milliseconds keepAlive{1000};
        std::chrono::milliseconds ackTimeout{3000};
        std::chrono::milliseconds crAnswerTimeout{300};
        std::chrono::milliseconds signOnRetry{3000};
        std::chrono::milliseconds frameBreak{1000}; // more than the station's 800 ms
    };

    EmulatedRegister(RegisterMemory memory, bool signOnAtPowerUp, Timing timing);

    // Driving, from the emulator's thread.
    int portFd() const { return port ? port->master() : -1; }
    bool wantsToWrite(Clock::time_point now) const;
    void onReadable(Clock::time_point now);
    void onWritable(Clock::time_point now);
    void onTime(Clock::time_point now);
    Clock::time_point nextDeadline(Clock::time_point now) const;

    // The test's and the operator's side.
    std::string slavePath() const { return path; }
    RegisterMemory& memory() { return registerMemory; }
    const RegisterStatus& status();
    void typeKeys(const std::string& keys);
    void printReceiptLine(const std::string& text);
    void signOn();
    void fallSilent(size_t afterBytes);
    void fallSilentAtLine(const std::string& start) { silenceAtLine = start; }
    void speakAgain();
    void sendRawBytes(std::vector<uint8_t> bytes);
    void breakNextFrame() { frameBreakPending = true; }
    // The next line is refused with G; `late`: the next line is taken with a
    // ready as if all were well, not carried out, and refused with E once
    // the station's lone CR says the message is whole (as a register that
    // carries a message out only when it has all of it does).
    void refuseNext(bool late = false) {
        refusalPending = true;
        refusalLate = late;
    }
    void throttle(bool on);
    void unplug();
    // Plugging the cable in again: a new pseudo-terminal, a new slave path.
    // The register keeps its memory and believes itself signed on, as one
    // whose USB-serial adapter was out for a while.
    void replug();

  private:
    enum class Waiting { Nothing, CrAnswer, Acknowledgement };
    enum class Purpose { Keys, Entered, Identification };

    struct Outgoing {
        enum class Kind { Keys, ReceiptLine, Identification } kind;
        std::string text;
    };

    void handleStationLine(const std::string& line, Clock::time_point now);
    bool checkAcknowledgement(const std::string& line, Clock::time_point now);
    void finishAcknowledgement(Clock::time_point now);
    void takeKeys(const std::string& line, Clock::time_point now);
    void sayLateRefusal(Clock::time_point now);
    void sendTextLine(const std::string& text, Purpose purpose, Clock::time_point now);
    void sendReceiptLines(const std::vector<std::string>& lines);
    void sendReady(Clock::time_point now);
    void sendDump(const std::vector<uint8_t>& data);
    void startOutgoing(Clock::time_point now);
    std::string identificationMessage() const;
    void wait(Waiting what, std::chrono::milliseconds limit, Clock::time_point now);
    void flush(Clock::time_point now);

    RegisterMemory registerMemory;
    KeyInterpreter keys;
    Timing timing;
    std::unique_ptr<PseudoTerminal> port;
    std::string path;
    LineOutput output;
    RegisterStatus stats;

    std::string lineBuffer;
    Waiting waiting = Waiting::Nothing;
    Clock::time_point waitDeadline{};
    std::deque<AckStep> acknowledgements;
    Purpose ackPurpose = Purpose::Keys;
    std::string acknowledgedKeys;
    std::chrono::milliseconds waitLimit{0};
    std::deque<Outgoing> outgoing;

    bool signOnAtPowerUp;
    Clock::time_point nextSignOn{};
    Clock::time_point lastTraffic{};
    bool silent = false;
    std::string silenceAtLine; // the station line that switches it off
    bool frameBreakPending = false;
    bool refusalPending = false;
    bool refusalLate = false;
    bool lateRefusalDue = false; // said at the end of the message
};

} // namespace vemo::sim
