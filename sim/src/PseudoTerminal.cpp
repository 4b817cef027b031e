/*
 * Opens a pseudo-terminal pair and sets its slave side raw at 9600 baud, for another program to
 * open by path. This object keeps the master side, which is non-blocking.
 */
#include "sim/PseudoTerminal.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

namespace vemo::sim {

PseudoTerminal::PseudoTerminal() {
    char name[256] = {};
    if (::openpty(&masterFd, &slaveFd, name, nullptr, nullptr) != 0)
        throw std::runtime_error("cannot open a pseudo-terminal");
    termios tio{};
    if (::tcgetattr(slaveFd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B9600);
        ::cfsetospeed(&tio, B9600);
        ::tcsetattr(slaveFd, TCSANOW, &tio);
    }
    ::fcntl(masterFd, F_SETFL, ::fcntl(masterFd, F_GETFL) | O_NONBLOCK);
    ::fcntl(masterFd, F_SETFD, FD_CLOEXEC);
    ::fcntl(slaveFd, F_SETFD, FD_CLOEXEC);
    path = name;
}

PseudoTerminal::~PseudoTerminal() {
    close();
}

void PseudoTerminal::close() {
    if (slaveFd >= 0) ::close(slaveFd);
    if (masterFd >= 0) ::close(masterFd);
    // Both are set to -1, so a second close, such as the destructor's after an explicit call,
    // closes nothing twice.
    slaveFd = masterFd = -1;
}

int PseudoTerminal::unreadByStation() const {
    int count = 0;
    // Counts bytes waiting in the slave side's input that the program there has not yet read; any
    // failure reads as 0.
    if (slaveFd < 0 || ::ioctl(slaveFd, FIONREAD, &count) != 0) return 0;
    return count;
}

int PseudoTerminal::baudRate() const {
    termios tio{};
    if (slaveFd < 0 || ::tcgetattr(slaveFd, &tio) != 0) return 9600;
    // Reports the speed last set on the slave; speeds not listed here come back as 9600.
    switch (::cfgetospeed(&tio)) {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    default:
        return 9600;
    }
}

} // namespace vemo::sim
