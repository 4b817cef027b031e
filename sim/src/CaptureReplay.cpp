/*
 * Replays a recorded exchange between registers and a station over pseudo-terminals and checks the
 * station's side byte for byte. ParseCapture turns text lines into chunks, each from the register
 * (R) or the station (S) on a channel from 1 to 8. run walks the chunks in order, appending
 * station chunks to that channel's expected bytes and, before writing a register chunk, waiting
 * until the station has sent all it should have so far. The first difference or timeout is
 * recorded in failure, which run returns.
 */
#include "sim/CaptureReplay.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#include <poll.h>
#include <unistd.h>

namespace vemo::sim {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Two digits per byte, high digit first: "4A0d" gives 0x4A 0x0D. Odd length or a bad digit gives
// false with bytes partly filled.
bool FromHex(const std::string& hex, std::string& bytes) {
    if (hex.size() % 2 != 0) return false;
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = HexDigit(hex[i]);
        int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

// For messages: 0x41 gives "0x41 'A'", a control byte such as 0x0D only "0x0D".
std::string ByteText(unsigned char byte) {
    char text[24];
    if (byte >= 0x20 && byte <= 0x7E)
        std::snprintf(text, sizeof text, "0x%02X '%c'", byte, byte);
    else
        std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

} // namespace

// Each line reads seconds, channel, kind and hex; the seconds are read but not used. number counts
// every physical line, skipped ones included, so errors point into the file. The first bad line
// stops parsing with error set and the chunks so far kept.
CaptureFile ParseCapture(std::string_view text) {
    CaptureFile file;
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string seconds, kind, hex;
        int channel = 0;
        if (!(fields >> seconds >> channel >> kind)) {
            file.error = "line " + std::to_string(number) + ": not a capture line";
            return file;
        }
        // Skipped before the range check, so these markers may name any channel.
        if (kind == "open" || kind == "close") continue;
        if (kind != "R" && kind != "S") {
            file.error = "line " + std::to_string(number) + ": \"" + kind + "\" is neither R nor S";
            return file;
        }
        CaptureChunk chunk;
        chunk.line = number;
        chunk.channel = channel;
        chunk.fromRegister = kind == "R";
        if (channel < 1 || channel > 8) {
            file.error = "line " + std::to_string(number) + ": channel " + std::to_string(channel) +
                         " is not 1 to 8";
            return file;
        }
        if (!(fields >> hex) || !FromHex(hex, chunk.bytes)) {
            file.error = "line " + std::to_string(number) + ": the bytes are not in hex";
            return file;
        }
        file.chunks.push_back(std::move(chunk));
    }
    // Also the case for a file of comments or open/close lines only.
    if (file.chunks.empty()) file.error = "the capture holds no bytes";
    return file;
}

CaptureFile ReadCaptureFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        CaptureFile file;
        file.error = "cannot read " + path;
        return file;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseCapture(text.str());
}

// received holds every byte read from the station; compared counts the leading bytes of received
// and expected already found equal, and never passes the shorter of the two.
struct CaptureReplay::Channel {
    PseudoTerminal terminal;
    std::string expected; // what the station sent, as far as the replay has got
    // Where each recorded station chunk starts in `expected`, and its line.
    std::vector<std::pair<std::size_t, int>> lineAt;
    std::string received;
    std::size_t compared = 0;
};

// One Channel, and so one pseudo-terminal, per distinct channel number.
CaptureReplay::CaptureReplay(std::vector<CaptureChunk> chunks) : chunks(std::move(chunks)) {
    for (const CaptureChunk& chunk : this->chunks)
        if (lines.find(chunk.channel) == lines.end())
            lines[chunk.channel] = std::make_unique<Channel>();
}

CaptureReplay::~CaptureReplay() = default;

std::vector<int> CaptureReplay::channels() const {
    std::vector<int> numbers;
    for (const auto& [number, channel] : lines)
        numbers.push_back(number);
    return numbers;
}

std::string CaptureReplay::slavePath(int channel) const {
    auto found = lines.find(channel);
    return found == lines.end() ? std::string() : found->second->terminal.slavePath();
}

// One CRLF line per number from 1 to the highest channel; numbers without a channel get an empty
// path, so channels 1 and 3 give three lines. False if the file cannot be opened or closed.
bool CaptureReplay::writePortsFile(const std::string& folder, int baudRate) const {
    std::string name = folder.empty() ? "Ports.txt" : folder + "/Ports.txt";
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr) return false;
    const int last = lines.empty() ? 0 : lines.rbegin()->first;
    for (int n = 1; n <= last; ++n)
        std::fprintf(file, "%d %s\r\n", baudRate, slavePath(n).c_str());
    return std::fclose(file) == 0;
}

std::string CaptureReplay::describe(int number, const Channel& channel, std::size_t offset) const {
    int line = 0;
    for (const auto& [start, chunkLine] : channel.lineAt)
        if (start <= offset) line = chunkLine;
    return "channel " + std::to_string(number) + ", offset " + std::to_string(offset) +
           " of the station's bytes (capture line " + std::to_string(line) + ")";
}

// Holds what came against what the capture says, as far as both go.
bool CaptureReplay::compare(int number, Channel& channel) {
    // Resumes from compared, so each byte is checked once however the input arrives in pieces.
    const std::size_t end = std::min(channel.received.size(), channel.expected.size());
    for (; channel.compared < end; ++channel.compared) {
        const auto sent = static_cast<unsigned char>(channel.received[channel.compared]);
        const auto recorded = static_cast<unsigned char>(channel.expected[channel.compared]);
        if (sent == recorded) continue;
        // From here on, takeInput reports false even when poll times out.
        failed = true;
        failure.message = describe(number, channel, channel.compared) + ": the station sent " +
                          ByteText(sent) + ", the capture holds " + ByteText(recorded);
        return false;
    }
    return true;
}

// Reads whatever the station has sent on any channel, waiting at most
// timeoutMs for the first byte. False once a byte differs.
bool CaptureReplay::takeInput(int timeoutMs) {
    std::vector<pollfd> fds;
    std::vector<int> numbers;
    for (const auto& [number, channel] : lines) {
        fds.push_back(pollfd{channel->terminal.master(), POLLIN, 0});
        numbers.push_back(number);
    }
    if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return !failed;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if ((fds[i].revents & POLLIN) == 0) continue;
        Channel& channel = *lines[numbers[i]];
        char buffer[4096];
        // One read per ready channel; an empty or failed read adds nothing, but the comparison
        // still runs.
        ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) channel.received.append(buffer, static_cast<std::size_t>(n));
        if (!compare(numbers[i], channel)) return false;
    }
    return true;
}

bool CaptureReplay::waitForStation(int number, std::size_t count,
                                   std::chrono::milliseconds patience) {
    Channel& channel = *lines[number];
    // Patience runs from the last time this channel's received grew, not from the start, so a
    // station that keeps sending within patience is not cut off.
    auto lastProgress = std::chrono::steady_clock::now();
    std::size_t before = channel.received.size();
    while (channel.compared < count) {
        const auto waited = std::chrono::steady_clock::now() - lastProgress;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(patience - waited);
        if (left.count() <= 0) {
            failed = true;
            failure.message =
                describe(number, channel, channel.compared) +
                ": the station sent nothing more; the capture holds " +
                ByteText(static_cast<unsigned char>(channel.expected[channel.compared])) + " next";
            return false;
        }
        // Polls in slices of at most 100 ms: with patience 2000 ms and 1950 ms waited, the poll
        // waits 50.
        if (!takeInput(static_cast<int>(std::min<long long>(left.count(), 100)))) return false;
        if (channel.received.size() != before) {
            before = channel.received.size();
            lastProgress = std::chrono::steady_clock::now();
        }
    }
    return true;
}

bool CaptureReplay::send(Channel& channel, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(channel.terminal.master(), bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // A zero write, EAGAIN or EINTR retries after draining input; any other error fails.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        // The station is slow to read: take its input meanwhile, so that
        // neither side waits on the other.
        if (!takeInput(10)) return false;
    }
    return true;
}

CaptureReplay::Outcome CaptureReplay::run(std::chrono::milliseconds patience) {
    std::size_t played = 0;
    for (const CaptureChunk& chunk : chunks) {
        Channel& channel = *lines[chunk.channel];
        if (!chunk.fromRegister) {
            // The start offset is recorded before appending so describe can map offsets back to
            // capture lines.
            channel.lineAt.emplace_back(channel.expected.size(), chunk.line);
            channel.expected += chunk.bytes;
            // Bytes that came early are judged now.
            if (!compare(chunk.channel, channel)) return failure;
            continue;
        }
        // The register speaks only after the station has sent everything the capture has it send
        // so far on this channel.
        if (!waitForStation(chunk.channel, channel.expected.size(), patience)) return failure;
        if (!send(channel, chunk.bytes)) {
            failure.message = "channel " + std::to_string(chunk.channel) +
                              ": the register's bytes of capture line " +
                              std::to_string(chunk.line) + " cannot be sent";
            return failure;
        }
        ++played;
    }
    std::size_t stationBytes = 0;
    for (const auto& [number, channel] : lines) {
        // Station bytes still owed after the last chunk are waited for channel by channel.
        if (!waitForStation(number, channel->expected.size(), patience)) return failure;
        stationBytes += channel->expected.size();
    }
    // Whatever the station sends beyond the capture within a moment is a
    // difference too.
    takeInput(200);
    // compare stops at the end of expected, so extra bytes show only here.
    for (const auto& [number, channel] : lines) {
        if (channel->received.size() > channel->expected.size()) {
            failure.message =
                describe(number, *channel, channel->expected.size()) + ": the station sent " +
                ByteText(static_cast<unsigned char>(channel->received[channel->expected.size()])) +
                " beyond the end of the capture";
            return failure;
        }
    }
    Outcome outcome;
    outcome.matched = true;
    // For example, 120 station bytes, 5 register chunks and 2 channels give "...matched the
    // capture (5 register chunks played on 2 channels)".
    outcome.message = "the station's " + std::to_string(stationBytes) +
                      " bytes matched the capture (" + std::to_string(played) +
                      " register chunks played on " + std::to_string(lines.size()) + " channel" +
                      (lines.size() == 1 ? "" : "s") + ")";
    return outcome;
}

} // namespace vemo::sim
