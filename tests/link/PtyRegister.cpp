/*
 * Plays the register's end of a pseudo-terminal. The constructor opens a master and slave pair and
 * records the slave's device name as the path the station opens. Send and the reads work on the
 * master, and Unplug closes it; the destructor also does this before closing the slave.
 */
#include "PtyRegister.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <unistd.h>

PtyRegister::PtyRegister() {
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    path = name;
}

PtyRegister::~PtyRegister() {
    Unplug();
    if (slave >= 0) ::close(slave);
}

void PtyRegister::Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        pollfd p{master, POLLOUT, 0};
        // Each wait for room is capped at 2 s, so a full line throws instead of hanging the test.
        if (::poll(&p, 1, 2000) <= 0) throw std::runtime_error("pty write stalled");
        ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            throw std::runtime_error("pty write failed");
        if (n > 0) done += static_cast<size_t>(n);
    }
}

std::string PtyRegister::Receive(size_t count, std::chrono::milliseconds deadline) {
    std::string out;
    auto until = std::chrono::steady_clock::now() + deadline;
    while (out.size() < count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{master, POLLIN, 0};
        // The deadline covers the whole call, not each read; a read takes up to 4096 bytes, so
        // more than count can come back, and fewer on time-out.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[4096];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

std::string PtyRegister::Drain(std::chrono::milliseconds quiet) {
    std::string out;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        // Each poll waits the full quiet period anew, so a stream that keeps coming keeps the
        // drain going.
        if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0) return out;
        char buffer[4096];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) return out;
        out.append(buffer, static_cast<size_t>(n));
    }
}

void PtyRegister::Unplug() {
    if (master >= 0) ::close(master);
    // Set to -1 so the destructor does not close it a second time.
    master = -1;
}
