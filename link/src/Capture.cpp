/*
 * Wraps another PortOps table so that every byte read from or written to a port is also logged to
 * a text file. Start opens the file and writes its header, then copies the inner table and points
 * each entry at a lambda that finds this Capture through the context pointer and forwards to the
 * inner table. Ports are tracked in slots: open files a handle under channel 0, NameChannel later
 * gives it its channel number, and close logs the event and frees the slot. Ops must only be
 * handed to the link after Start succeeds, since the lambdas dereference inner.
 */
#include "Capture.h"

namespace vemo::link {

Capture::~Capture() {
    if (file != nullptr) std::fclose(file);
}

bool Capture::Start(const PortOps& innerOps, const char* path) {
    // A second Start, or a null path, fails without touching the open file or the tables.
    if (file != nullptr || path == nullptr) return false;
    file = std::fopen(path, "w");
    if (file == nullptr) return false;
    inner = &innerOps;
    startMicros = inner->nowMicros(inner->context);
    std::fputs("# vemo capture: seconds, channel, R from the register or S from the station, "
               "bytes in hex, bytes as text\n",
               file);
    std::fflush(file);

    ops = innerOps;
    ops.context = this;
    ops.open = [](void* c, const char* path) {
        Capture& self = Self(c);
        PortHandle port = self.inner->open(self.inner->context, path);
        if (port == 0) return port;
        // With no free slot the port still opens but goes untracked, so its chunks are logged
        // under channel 0.
        for (Port& slot : self.ports) {
            if (slot.handle != 0) continue;
            slot = Port{port, 0};
            break;
        }
        return port;
    };
    ops.configure = [](void* c, PortHandle port, const LineSettings& settings) {
        Capture& self = Self(c);
        self.inner->configure(self.inner->context, port, settings);
    };
    ops.read = [](void* c, PortHandle port, uint8_t* buffer, int capacity) {
        Capture& self = Self(c);
        int n = self.inner->read(self.inner->context, port, buffer, capacity);
        // Only reads that moved bytes are logged; zero and error results pass through unrecorded.
        if (n > 0) self.Line(port, 'R', buffer, n);
        return n;
    };
    ops.write = [](void* c, PortHandle port, const uint8_t* data, int length) {
        Capture& self = Self(c);
        int n = self.inner->write(self.inner->context, port, data, length);
        if (n > 0) self.Line(port, 'S', data, n);
        return n;
    };
    ops.close = [](void* c, PortHandle port) {
        Capture& self = Self(c);
        for (Port& slot : self.ports) {
            if (slot.handle != port) continue;
            // A port that was never named stays on channel 0 and gets no close line.
            if (slot.channel != 0) self.Event(slot.channel, "close", nullptr);
            // The loop does not stop at the first match, so every slot holding this handle is
            // cleared.
            slot = Port{};
        }
        return self.inner->close(self.inner->context, port);
    };
    ops.nowMicros = [](void* c) { return Self(c).inner->nowMicros(Self(c).inner->context); };
    ops.waitReadable = [](void* c, const PortHandle* ports, int count, int timeoutMs) {
        Self(c).inner->waitReadable(Self(c).inner->context, ports, count, timeoutMs);
    };
    // The entry stays null when the inner table has none, so a caller that checks for it sees the
    // same capability as without capture.
    ops.pollReady = innerOps.pollReady == nullptr
                        ? nullptr
                        : +[](void* c, const PortHandle* ports, int count, bool* ready) {
                              Self(c).inner->pollReady(Self(c).inner->context, ports, count, ready);
                          };
    ops.waitWritable = [](void* c, PortHandle port, int timeoutMs) {
        Self(c).inner->waitWritable(Self(c).inner->context, port, timeoutMs);
    };
    ops.sleepMicros = [](void* c, int64_t micros) {
        Self(c).inner->sleepMicros(Self(c).inner->context, micros);
    };
    return true;
}

void Capture::NameChannel(PortHandle port, int channel, const char* device) {
    for (Port& slot : ports) {
        if (slot.handle != port) continue;
        slot.channel = channel;
        Event(channel, "open", device);
        return;
    }
}

int Capture::ChannelOf(PortHandle port) const {
    for (const Port& slot : ports)
        if (slot.handle == port) return slot.channel;
    return 0;
}

double Capture::Seconds() const {
    uint64_t now = inner->nowMicros(inner->context);
    // A clock reading earlier than the start gives 0 rather than wrapping the unsigned difference.
    return now >= startMicros ? static_cast<double>(now - startMicros) / 1e6 : 0.0;
}

void Capture::Event(int channel, const char* what, const char* device) {
    if (file == nullptr) return;
    std::fprintf(file, "%.6f %d %s%s%s\n", Seconds(), channel, what, device ? " " : "",
                 device ? device : "");
    std::fflush(file);
}

void Capture::Line(PortHandle port, char direction, const uint8_t* bytes, int count) {
    if (file == nullptr) return;
    static const char kHex[] = "0123456789ABCDEF";
    // Channel 0 marks a port that is not yet named, or untracked.
    std::fprintf(file, "%.6f %d %c ", Seconds(), ChannelOf(port), direction);
    for (int i = 0; i < count; ++i) {
        std::fputc(kHex[bytes[i] >> 4], file);
        std::fputc(kHex[bytes[i] & 0x0F], file);
    }
    std::fputc(' ', file);
    for (int i = 0; i < count; ++i)
        std::fputc(bytes[i] >= 0x20 && bytes[i] <= 0x7E ? bytes[i] : '.', file);
    std::fputc('\n', file);
    // Written through at once: a capture is wanted most when the program
    // does not end well.
    std::fflush(file);
}

} // namespace vemo::link
