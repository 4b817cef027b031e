#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

// The `vemo` program run as a separate process, the way a script runs it:
// its standard output and error captured, its exit status taken, and killed
// when it outlives its time.
class VemoProcess {
  public:
    struct Outcome {
        int exitCode = -1; // -1 when it had to be killed
        bool timedOut = false;
        std::string out;
        std::string err;
    };

    // Starts `vemo args...`; standard input is /dev/null. With
    // errorOnTerminal its standard error is a pseudo-terminal, as when a
    // person runs it.
    explicit VemoProcess(const std::vector<std::string>& args, bool errorOnTerminal = false);
    ~VemoProcess();
    VemoProcess(const VemoProcess&) = delete;
    VemoProcess& operator=(const VemoProcess&) = delete;

    // Sends a signal to the running program.
    void Signal(int signal);
    // Collects the output until the program ends or the limit passes.
    Outcome Wait(std::chrono::milliseconds limit);

    // Starts the program and waits for it.
    static Outcome Run(const std::vector<std::string>& args,
                       std::chrono::milliseconds limit = std::chrono::seconds(60));

  private:
    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
};
