/*
 * Starts the program as a child process with standard input on /dev/null, its output on a pipe and
 * its error on a pipe or a pseudo-terminal, then lets the caller signal it and drain both streams
 * until they close or a deadline passes. The constructor leaves pid_, outFd_ and errFd_ set. Wait
 * reads, reaps the child and sets pid_ to -1. The destructor kills and reaps only a child Wait has
 * not reaped, and closes any end still open. Run is the constructor and Wait in one call.
 */
#include "VemoProcess.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

VemoProcess::VemoProcess(const std::vector<std::string>& args, bool errorOnTerminal) {
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("cannot make pipes");
    // openpty takes no close-on-exec flag, so both ends get FD_CLOEXEC afterwards to match the
    // pipes; dup2 in the child clears that flag on descriptor 2, so only that copy survives execv.
    if (errorOnTerminal) {
        // err[0] the terminal's master side, err[1] the program's side.
        if (::openpty(&err[0], &err[1], nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("cannot open a pseudo-terminal");
        ::fcntl(err[0], F_SETFD, FD_CLOEXEC);
        ::fcntl(err[1], F_SETFD, FD_CLOEXEC);
    } else if (::pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make pipes");
    }
    std::vector<std::string> words{VEMO_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    // The argument array is built before fork, so the child only duplicates descriptors, calls
    // execv and exits.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot fork");
    if (pid_ == 0) {
        const int nothing = ::open("/dev/null", O_RDONLY);
        ::dup2(nothing, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    outFd_ = out[0];
    errFd_ = err[0];
}

VemoProcess::~VemoProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0) ::close(outFd_);
    if (errFd_ >= 0) ::close(errFd_);
}

void VemoProcess::Signal(int signal) {
    if (pid_ > 0) ::kill(pid_, signal);
}

VemoProcess::Outcome VemoProcess::Wait(std::chrono::milliseconds limit) {
    Outcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (outFd_ >= 0 || errFd_ >= 0) {
        // The time left truncates to whole milliseconds: with 0.4 ms left it reads as 0 and counts
        // as timed out, and with 500 ms left poll waits at most 500 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            outcome.timedOut = true;
            break;
        }
        // poll ignores an entry with a negative descriptor, so a stream already closed stays in
        // the array with revents 0.
        pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
        // A failed poll, such as one cut short by a signal, is retried with the time left worked
        // out again.
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
        int* ends[2] = {&outFd_, &errFd_};
        std::string* into[2] = {&outcome.out, &outcome.err};
        for (int i = 0; i < 2; ++i) {
            if (*ends[i] < 0 || fds[i].revents == 0) continue;
            // A terminal whose program side has closed reads as EIO.
            const ssize_t got = ::read(*ends[i], buffer, sizeof buffer);
            if (got > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                ::close(*ends[i]);
                *ends[i] = -1;
            }
        }
    }
    if (outcome.timedOut) ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Reset so the destructor does not signal a process already reaped.
    pid_ = -1;
    // exitCode stays -1 when the child was killed here or ended by a signal rather than exiting.
    if (!outcome.timedOut && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    return outcome;
}

VemoProcess::Outcome VemoProcess::Run(const std::vector<std::string>& args,
                                      std::chrono::milliseconds limit) {
    return VemoProcess(args).Wait(limit);
}
