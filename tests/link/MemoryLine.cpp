/*
 * Simulates serial ports in memory for the link under test. The constructor fills a PortOps table
 * with captureless lambdas that reach this object through the context pointer. Tests add ports by
 * path, queue timed arrivals with SendLater and collect what the link wrote with TakeWritten.
 * Arrivals enter a port's input only in Release, which read, waitReadable and pollReady call
 * first. The clock moves only in the wait and sleep callbacks or when a test sets nowMicros.
 */
#include "MemoryLine.h"

#include <algorithm>
#include <cstring>

namespace vemo::link::testing {

namespace {

// A port is gone when hung up, or when it hangs up on drain and has neither pending arrivals nor
// unread input; read then returns -1 instead of 0.
bool Gone(const MemoryLine::Port& port) {
    return port.hungUp || (port.hangUpWhenDrained && port.arrivals.empty() && port.input.empty());
}

} // namespace

MemoryLine::MemoryLine() {
    // Add and At return references into this vector; reserving keeps those references valid while
    // no more than 16 ports exist.
    ports.reserve(16);
    ops.context = this;
    ops.open = [](void* c, const char* path) -> PortHandle {
        auto& self = Self(c);
        for (size_t i = 0; i < self.ports.size(); ++i) {
            Port& p = self.ports[i];
            if (p.path == path && !p.open) {
                p.open = true;
                // Handles are index plus one, so 0 means no closed port has this path; a second
                // open of the same path fails until close.
                return static_cast<PortHandle>(i + 1);
            }
        }
        return 0;
    };
    ops.configure = [](void* c, PortHandle h, const LineSettings& s) {
        Self(c).ByHandle(h)->settings = s;
    };
    ops.read = [](void* c, PortHandle h, uint8_t* buffer, int capacity) -> int {
        auto& self = Self(c);
        self.Release();
        Port* p = self.ByHandle(h);
        if (p->input.empty()) return Gone(*p) ? -1 : 0;
        // Example: with 10 bytes waiting and capacity 4, four are copied and removed and six stay
        // for the next read.
        int n = std::min<int>(capacity, static_cast<int>(p->input.size()));
        std::memcpy(buffer, p->input.data(), static_cast<size_t>(n));
        p->input.erase(0, static_cast<size_t>(n));
        return n;
    };
    ops.write = [](void* c, PortHandle h, const uint8_t* data, int length) -> int {
        Port* p = Self(c).ByHandle(h);
        if (p->hungUp) return -1;
        // A writeRoom below length makes a short write: room 3 and length 5 returns 3.
        int n = std::min(length, p->writeRoom);
        p->written.append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
        return n;
    };
    ops.close = [](void* c, PortHandle h) {
        Self(c).ByHandle(h)->open = false;
        return true;
    };
    ops.nowMicros = [](void* c) { return Self(c).nowMicros; };
    ops.waitReadable = [](void* c, const PortHandle* handles, int count, int timeoutMs) {
        auto& self = Self(c);
        self.Release();
        for (int i = 0; i < count; ++i)
            if (!self.ByHandle(handles[i])->input.empty() || Gone(*self.ByHandle(handles[i])))
                return;
        // Jump to the next arrival on a watched port, or to the deadline.
        uint64_t until =
            timeoutMs < 0 ? UINT64_MAX : self.nowMicros + static_cast<uint64_t>(timeoutMs) * 1000;
        for (int i = 0; i < count; ++i) {
            const Port* p = self.ByHandle(handles[i]);
            if (!p->arrivals.empty()) until = std::min(until, p->arrivals.begin()->first);
        }
        // With no deadline and no arrival to wait for, the clock still moves one second, so a
        // waiting loop sees time pass.
        if (until == UINT64_MAX) until = self.nowMicros + 1000000;
        // Example: now 1,000,000 and a timeout of 800 ms give 1,800,000, but an arrival at
        // 1,300,000 stops the jump there and adds 300,000 to sleptMicros; the next read or poll
        // releases it.
        self.sleptMicros += until - self.nowMicros;
        self.nowMicros = until;
    };
    ops.pollReady = [](void* c, const PortHandle* handles, int count, bool* ready) {
        auto& self = Self(c);
        self.Release();
        for (int i = 0; i < count; ++i) {
            const Port* p = self.ByHandle(handles[i]);
            ready[i] = !p->input.empty() || Gone(*p);
        }
    };
    ops.waitWritable = [](void* c, PortHandle, int timeoutMs) {
        // Writability is never awaited: the clock moves by the time-out, at least 1 ms, and
        // sleptMicros is left alone.
        Self(c).nowMicros += static_cast<uint64_t>(std::max(timeoutMs, 1)) * 1000;
    };
    ops.sleepMicros = [](void* c, int64_t micros) {
        Self(c).nowMicros += static_cast<uint64_t>(micros);
        Self(c).sleptMicros += static_cast<uint64_t>(micros);
    };
}

MemoryLine::Port& MemoryLine::Add(const std::string& path) {
    ports.push_back(Port{});
    ports.back().path = path;
    return ports.back();
}

MemoryLine::Port& MemoryLine::At(const std::string& path) {
    for (Port& p : ports)
        if (p.path == path) return p;
    return Add(path);
}

void MemoryLine::SendLater(const std::string& path, uint64_t afterMs, const std::string& bytes) {
    // Arrivals with the same time keep the order they were sent in, since a multimap inserts equal
    // keys after the existing ones.
    At(path).arrivals.emplace(nowMicros + afterMs * 1000, bytes);
}

std::string MemoryLine::TakeWritten(const std::string& path) {
    std::string out;
    // Swapping empties the port's log, so each call returns only what was written since the
    // previous one.
    out.swap(At(path).written);
    return out;
}

void MemoryLine::Release() {
    for (Port& p : ports) {
        while (!p.arrivals.empty() && p.arrivals.begin()->first <= nowMicros) {
            p.input += p.arrivals.begin()->second;
            p.arrivals.erase(p.arrivals.begin());
        }
    }
}

MemoryLine::Port* MemoryLine::ByHandle(PortHandle handle) {
    // The handle must be 1 through the port count, as open returns them.
    return &ports[static_cast<size_t>(handle - 1)];
}

} // namespace vemo::link::testing
