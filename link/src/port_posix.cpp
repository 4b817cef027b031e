#include "port_posix.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace vemo::link {
namespace {

// Handles are file descriptors plus one, so that 0 keeps meaning "closed"
// even for descriptor 0.
int FdOf(PortHandle port) {
    return static_cast<int>(port - 1);
}

PortHandle PosixOpen(void*, const char* path) {
    int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    // Only a terminal is a register's port; a stray file name must not be
    // "opened" and silently swallow what the station sends.
    // The advisory lock is what keeps a second program off the port: root
    // bypasses TIOCEXCL, but not a lock that the other side also takes.
    if (!::isatty(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return 0;
    }
    ::ioctl(fd, TIOCEXCL);
    return static_cast<PortHandle>(fd) + 1;
}

speed_t SpeedFor(int baudRate) {
    switch (baudRate) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    default:
        return B9600;
    }
}

tcflag_t CharacterSize(int dataBits) {
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

void PosixConfigure(void*, PortHandle port, const LineSettings& settings) {
    int fd = FdOf(port);
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return;
    ::cfmakeraw(&tio);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK | ISTRIP);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CRTSCTS | CSTOPB);
    tio.c_cflag |= CREAD | CLOCAL | CSTOPB | CharacterSize(settings.dataBits);
    switch (settings.parity) {
    case 'E':
        tio.c_cflag |= PARENB;
        break;
    case 'O':
        tio.c_cflag |= PARENB | PARODD;
        break;
    case 'M':
        tio.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case 'S':
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    // Reads return at once with what has arrived (O_NONBLOCK); waiting is
    // done by poll(). VMIN=1 makes an empty line read EAGAIN and a hung-up
    // one read 0, which VMIN=0 would not tell apart.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    speed_t speed = SpeedFor(settings.baudRate);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    ::tcsetattr(fd, TCSANOW, &tio);
    // DTR held on, RTS held off. A pseudo-terminal has no modem lines; the
    // calls then fail harmlessly.
    int dtr = TIOCM_DTR;
    int rts = TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &dtr);
    ::ioctl(fd, TIOCMBIC, &rts);
}

int PosixRead(void*, PortHandle port, uint8_t* buffer, int capacity) {
    if (capacity <= 0) return 0;
    for (;;) {
        ssize_t n = ::read(FdOf(port), buffer, static_cast<size_t>(capacity));
        if (n > 0) return static_cast<int>(n);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        // With VMIN=1 and O_NONBLOCK an empty line gives EAGAIN, so a read
        // of nothing means the far end hung up.
        return -1;
    }
}

int PosixWrite(void*, PortHandle port, const uint8_t* data, int length) {
    for (;;) {
        ssize_t n = ::write(FdOf(port), data, static_cast<size_t>(length));
        if (n >= 0) return static_cast<int>(n);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

bool PosixClose(void*, PortHandle port) {
    int fd = FdOf(port);
    ::ioctl(fd, TIOCNXCL);
    ::flock(fd, LOCK_UN);
    return ::close(fd) == 0;
}

uint64_t PosixNowMicros(void*) {
    timespec ts{};
    if (::clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return 0;
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

void PosixWaitReadable(void*, const PortHandle* ports, int count, int timeoutMs) {
    pollfd fds[kChannelCount];
    int n = 0;
    for (int i = 0; i < count && n < kChannelCount; ++i)
        fds[n++] = pollfd{FdOf(ports[i]), POLLIN, 0};
    ::poll(fds, static_cast<nfds_t>(n), timeoutMs);
}

void PosixPollReady(void*, const PortHandle* ports, int count, bool* ready) {
    pollfd fds[kChannelCount];
    int n = 0;
    for (int i = 0; i < count && n < kChannelCount; ++i)
        fds[n++] = pollfd{FdOf(ports[i]), POLLIN, 0};
    int got = ::poll(fds, static_cast<nfds_t>(n), 0);
    for (int i = 0; i < n; ++i)
        ready[i] = got != 0 && fds[i].revents != 0;
}

void PosixWaitWritable(void*, PortHandle port, int timeoutMs) {
    pollfd p{FdOf(port), POLLOUT, 0};
    ::poll(&p, 1, timeoutMs);
}

void PosixSleepMicros(void*, int64_t micros) {
    if (micros <= 0) return;
    timespec ts{static_cast<time_t>(micros / 1000000), static_cast<long>(micros % 1000000) * 1000L};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

const PortOps kPosixOps = [] {
    PortOps ops;
    ops.open = PosixOpen;
    ops.configure = PosixConfigure;
    ops.read = PosixRead;
    ops.write = PosixWrite;
    ops.close = PosixClose;
    ops.nowMicros = PosixNowMicros;
    ops.waitReadable = PosixWaitReadable;
    ops.pollReady = PosixPollReady;
    ops.waitWritable = PosixWaitWritable;
    ops.sleepMicros = PosixSleepMicros;
    return ops;
}();

} // namespace

const PortOps& PosixPortOps() {
    return kPosixOps;
}

} // namespace vemo::link
