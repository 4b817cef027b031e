#include "sim/EmulatedRegister.h"

#include <ctime>
#include <unistd.h>

namespace vemo::sim {
namespace {

constexpr char kCR = '\r';
constexpr uint8_t kReceiptLeader = 0x02;
// The station shows 24 columns, but a leader line of 24 bytes after its
// leader ends by count and leaves its terminator to start a frame of its
// own; 23 columns and a CR keep every line a frame on its own.
constexpr size_t kReceiptWidth = 23;
constexpr size_t kLongestStationLine = 256;
constexpr size_t kLinesKept = 10000;

int hourNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_hour;
}

} // namespace

EmulatedRegister::EmulatedRegister(RegisterMemory memory, bool signOnAtPowerUp, Timing timing)
    : registerMemory(std::move(memory)), keys(registerMemory), timing(timing),
      port(std::make_unique<PseudoTerminal>()), signOnAtPowerUp(signOnAtPowerUp) {
    if (registerMemory.plus.size() != registerMemory.model.pluCount) registerMemory.resizeToModel();
    path = port->slavePath();
    lastTraffic = Clock::now();
    nextSignOn = lastTraffic;
}

const RegisterStatus& EmulatedRegister::status() {
    stats.idle = waiting == Waiting::Nothing && output.empty() && outgoing.empty();
    stats.silent = silent;
    stats.programmingSession = keys.inProgrammingSession();
    return stats;
}

bool EmulatedRegister::wantsToWrite(Clock::time_point now) const {
    return port && !silent && output.readyToWrite(now);
}

void EmulatedRegister::onReadable(Clock::time_point now) {
    if (!port) return;
    char bytes[4096];
    ssize_t n = ::read(port->master(), bytes, sizeof bytes);
    if (n <= 0 || silent) return;
    for (ssize_t i = 0; i < n; ++i) {
        if (silent) return;
        if (bytes[i] == kCR) {
            std::string line;
            line.swap(lineBuffer);
            handleStationLine(line, now);
        } else if (lineBuffer.size() < kLongestStationLine) {
            lineBuffer.push_back(bytes[i]);
        }
    }
    flush(now);
}

void EmulatedRegister::onWritable(Clock::time_point now) {
    flush(now);
}

void EmulatedRegister::flush(Clock::time_point now) {
    if (!port || silent) return;
    size_t written = output.writeTo(port->master(), now);
    if (written > 0) {
        stats.bytesSent += written;
        lastTraffic = now;
    }
    if (output.exhausted()) {
        // The register has died in the middle of whatever it was saying.
        silent = true;
        output.clear();
        output.unlimited();
    }
}

void EmulatedRegister::handleStationLine(const std::string& line, Clock::time_point now) {
    lastTraffic = now;
    // A demo runs for hours; the log keeps the recent lines only.
    if (stats.linesReceived.size() >= kLinesKept)
        stats.linesReceived.erase(stats.linesReceived.begin(),
                                  stats.linesReceived.begin() + kLinesKept / 2);
    stats.linesReceived.push_back(line);
    if (!silenceAtLine.empty() && line.rfind(silenceAtLine, 0) == 0) {
        silenceAtLine.clear();
        fallSilent(0);
        return;
    }
    if (waiting == Waiting::Acknowledgement && checkAcknowledgement(line, now)) return;
    if (waiting == Waiting::CrAnswer) waiting = Waiting::Nothing;
    // A lone CR is the station's answer to one of ours: the message is whole.
    if (line.empty()) {
        if (lateRefusalDue) sayLateRefusal(now);
        return;
    }
    takeKeys(line, now);
}

// True when the line was the acknowledgement (right or wrong); false when
// the station answered with a message of its own, which is then taken as
// keys.
bool EmulatedRegister::checkAcknowledgement(const std::string& line, Clock::time_point now) {
    const AckStep expected = acknowledgements.front();
    if (line == expected.text) {
        ++stats.acknowledgementsRight;
        acknowledgedKeys += line;
        acknowledgements.pop_front();
        if (acknowledgements.empty()) {
            finishAcknowledgement(now);
        } else {
            // The rest of the line is answered only when the register asks.
            output.send(std::string(1, kCR));
            wait(Waiting::Acknowledgement, timing.ackTimeout, now);
        }
        return true;
    }
    acknowledgements.clear();
    waiting = Waiting::Nothing;
    if (line.empty()) {
        ++stats.acknowledgementsWrong;
        stats.wrongAcknowledgements.push_back(expected.text + "|" + line);
        return true;
    }
    ++stats.acknowledgementsReplaced;
    return false;
}

void EmulatedRegister::finishAcknowledgement(Clock::time_point now) {
    waiting = Waiting::Nothing;
    if (ackPurpose == Purpose::Identification) stats.signedOn = true;
    if (ackPurpose == Purpose::Keys) {
        // Keys echoed back are the station's leave to carry them out here:
        // the register's own PLUs, a clear, a scanned code turned into a
        // PLU key.
        keys.setHour(hourNow());
        sendReceiptLines(keys.takeLine(acknowledgedKeys).receiptLines);
    }
    sendReady(now);
}

void EmulatedRegister::sayLateRefusal(Clock::time_point now) {
    lateRefusalDue = false;
    ++stats.refusedSent;
    sendTextLine("E", Purpose::Entered, now);
}

void EmulatedRegister::takeKeys(const std::string& line, Clock::time_point now) {
    // The station goes on with a message being refused: refused at once.
    if (lateRefusalDue) {
        sayLateRefusal(now);
        return;
    }
    LineAnswer answer;
    if (refusalPending && refusalLate) {
        refusalPending = refusalLate = false;
        lateRefusalDue = true;
        sendReady(now);
        return;
    }
    if (refusalPending) {
        refusalPending = false;
        answer.kind = LineAnswer::Kind::Refused;
    } else {
        keys.setHour(hourNow());
        answer = keys.takeLine(line);
    }
    sendReceiptLines(answer.receiptLines);
    switch (answer.kind) {
    case LineAnswer::Kind::Ready:
        sendReady(now);
        break;
    case LineAnswer::Kind::Entered:
        ++stats.enteredSent;
        sendTextLine("E", Purpose::Entered, now);
        break;
    case LineAnswer::Kind::Refused:
        // 'G' stands alone on the line, without a CR.
        ++stats.refusedSent;
        output.send(std::string(1, 'G'));
        sendReady(now);
        break;
    case LineAnswer::Kind::Identify:
        ++stats.identificationsSent;
        sendTextLine(identificationMessage(), Purpose::Identification, now);
        break;
    case LineAnswer::Kind::Dump:
        stats.dumpsSent.push_back(answer.requestCode);
        sendDump(answer.dump);
        sendReady(now);
        break;
    }
}

void EmulatedRegister::sendTextLine(const std::string& text, Purpose purpose,
                                    Clock::time_point now) {
    output.send(text + kCR);
    ackPurpose = purpose;
    acknowledgedKeys.clear();
    auto steps = AckExpectation::forTextLine(text);
    acknowledgements.assign(steps.begin(), steps.end());
    wait(Waiting::Acknowledgement, timing.ackTimeout, now);
}

void EmulatedRegister::sendReceiptLines(const std::vector<std::string>& lines) {
    for (const std::string& text : lines) {
        std::string line = text.substr(0, kReceiptWidth);
        line.resize(kReceiptWidth, ' ');
        for (char& c : line)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0xFF)
                c = ' ';
        output.send(std::string(1, static_cast<char>(kReceiptLeader)) + line + kCR);
        stats.receiptLinesSent.push_back(line);
    }
}

void EmulatedRegister::sendReady(Clock::time_point now) {
    output.send(std::string(1, kCR));
    ++stats.readySent;
    wait(Waiting::CrAnswer, timing.crAnswerTimeout, now);
}

// One frame for the whole dump; the station's link hands it on in pieces.
// A broken frame stops halfway for longer than the station waits for a byte.
void EmulatedRegister::sendDump(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> frame{'|', static_cast<uint8_t>(data.size() & 0xFF),
                               static_cast<uint8_t>(data.size() >> 8)};
    frame.insert(frame.end(), data.begin(), data.end());
    if (!frameBreakPending) {
        output.send(std::move(frame));
        return;
    }
    frameBreakPending = false;
    size_t cut = 3 + data.size() / 2;
    output.send(std::vector<uint8_t>(frame.begin(), frame.begin() + static_cast<long>(cut)));
    output.send(std::vector<uint8_t>(frame.begin() + static_cast<long>(cut), frame.end()),
                timing.frameBreak);
}

std::string EmulatedRegister::identificationMessage() const {
    std::string name = registerMemory.name.substr(0, 12);
    name.resize(12, ' ');
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return "!" + name + " " + registerMemory.model.modelCode + "-" + registerMemory.model.typeCode +
           "   ";
}

void EmulatedRegister::wait(Waiting what, std::chrono::milliseconds limit, Clock::time_point now) {
    waiting = what;
    waitLimit = limit;
    waitDeadline = now + limit;
}

void EmulatedRegister::startOutgoing(Clock::time_point now) {
    Outgoing next = outgoing.front();
    outgoing.pop_front();
    switch (next.kind) {
    case Outgoing::Kind::Keys:
        sendTextLine(next.text, Purpose::Keys, now);
        break;
    case Outgoing::Kind::ReceiptLine:
        // Printed, the register is ready again, and says so: a station that
        // took the line for a stranger's waits for that to ask who it is.
        sendReceiptLines({next.text});
        sendReady(now);
        break;
    case Outgoing::Kind::Identification:
        ++stats.identificationsSent;
        sendTextLine(identificationMessage(), Purpose::Identification, now);
        break;
    }
}

void EmulatedRegister::onTime(Clock::time_point now) {
    if (!port || silent) return;
    // Waits count from the moment the station has taken everything the
    // register said: a station that is not reading (not started yet, port
    // closed) has not been asked anything.
    const bool stationBehind = port->unreadByStation() > 0;
    if ((!output.empty() || stationBehind) && waiting != Waiting::Nothing)
        waitDeadline = now + waitLimit;
    if (waiting != Waiting::Nothing && output.empty() && now >= waitDeadline) {
        if (waiting == Waiting::Acknowledgement) ++stats.acknowledgementsMissing;
        acknowledgements.clear();
        waiting = Waiting::Nothing;
    }
    if (waiting == Waiting::Nothing && output.empty() && !stationBehind) {
        if (!outgoing.empty()) {
            startOutgoing(now);
        } else if (signOnAtPowerUp && !stats.signedOn && now >= nextSignOn) {
            nextSignOn = now + timing.signOnRetry;
            ++stats.identificationsSent;
            sendTextLine(identificationMessage(), Purpose::Identification, now);
        } else if (now - lastTraffic >= timing.keepAlive) {
            // Keeps the station counting the register as on line.
            output.send(std::string(1, kCR));
            ++stats.keepAlivesSent;
            wait(Waiting::CrAnswer, timing.crAnswerTimeout, now);
        }
    }
    flush(now);
}

EmulatedRegister::Clock::time_point EmulatedRegister::nextDeadline(Clock::time_point now) const {
    Clock::time_point next = now + std::chrono::seconds(1);
    if (!port || silent) return next;
    auto consider = [&](Clock::time_point t) {
        if (t < next) next = t;
    };
    if (auto held = output.heldUntil(now)) consider(*held);
    if (waiting != Waiting::Nothing) consider(waitDeadline);
    if (port->unreadByStation() > 0) {
        // Nothing new goes out until the station has read what is there;
        // look again soon, since reading makes no event on this side.
        consider(now + std::chrono::milliseconds(50));
    } else if (waiting == Waiting::Nothing && output.empty()) {
        if (!outgoing.empty()) consider(now);
        if (signOnAtPowerUp && !stats.signedOn) consider(nextSignOn);
        consider(lastTraffic + timing.keepAlive);
    }
    return next < now ? now : next;
}

void EmulatedRegister::typeKeys(const std::string& text) {
    outgoing.push_back({Outgoing::Kind::Keys, text});
}

void EmulatedRegister::printReceiptLine(const std::string& text) {
    outgoing.push_back({Outgoing::Kind::ReceiptLine, text});
}

void EmulatedRegister::signOn() {
    outgoing.push_back({Outgoing::Kind::Identification, ""});
}

void EmulatedRegister::fallSilent(size_t afterBytes) {
    if (afterBytes == 0) {
        silent = true;
        output.clear();
    } else {
        output.stopAfter(afterBytes);
    }
}

void EmulatedRegister::speakAgain() {
    silent = false;
    output.clear();
    output.unlimited();
    acknowledgements.clear();
    waiting = Waiting::Nothing;
    lineBuffer.clear();
    lastTraffic = Clock::now();
}

void EmulatedRegister::sendRawBytes(std::vector<uint8_t> bytes) {
    output.send(std::move(bytes));
}

void EmulatedRegister::throttle(bool on) {
    output.throttle(on && port ? port->baudRate() : 0);
}

void EmulatedRegister::unplug() {
    if (port) port->close();
    port.reset();
    stats.unplugged = true;
}

void EmulatedRegister::replug() {
    if (port) port->close();
    port = std::make_unique<PseudoTerminal>();
    path = port->slavePath();
    stats.unplugged = false;
    // Whatever was on the old cable is lost with it.
    output.clear();
    acknowledgements.clear();
    waiting = Waiting::Nothing;
    lineBuffer.clear();
    lastTraffic = Clock::now();
}

} // namespace vemo::sim
