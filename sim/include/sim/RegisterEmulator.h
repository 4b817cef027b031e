#pragma once

#include "sim/EmulatedRegister.h"
#include "sim/RegisterMemory.h"
#include "sim/RegisterStatus.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vemo::sim {

// Up to eight registers, each on its own pseudo-terminal, driven by one
// thread that waits on all their ports at once. Every public call is safe
// from any thread; registers are numbered 1 to N like the station's links.
class RegisterEmulator {
  public:
    struct RegisterSetup {
        RegisterMemory memory;
        bool signOnAtPowerUp = false;
    };

    explicit RegisterEmulator(std::vector<RegisterSetup> registers,
                              EmulatedRegister::Timing timing = EmulatedRegister::Timing{});
    ~RegisterEmulator();
    RegisterEmulator(const RegisterEmulator&) = delete;
    RegisterEmulator& operator=(const RegisterEmulator&) = delete;

    int registerCount() const { return static_cast<int>(registers.size()); }
    std::string slavePath(int number) const;
    // "Ports.txt" in folder: one line per register, baud rate, a blank and
    // the slave path, CR LF. False when it cannot be written.
    bool writePortsFile(const std::string& folder, int baudRate = 9600) const;

    RegisterMemory memory(int number) const;
    void setMemory(int number, const RegisterMemory& memory);
    void changeMemory(int number, const std::function<void(RegisterMemory&)>& change);
    RegisterStatus status(int number) const;
    // True once condition holds, false when the time runs out first.
    bool waitUntil(int number, const std::function<bool(const RegisterStatus&)>& condition,
                   std::chrono::milliseconds timeout) const;
    bool waitUntilMemory(int number, const std::function<bool(const RegisterMemory&)>& condition,
                         std::chrono::milliseconds timeout) const;

    void typeKeys(int number, const std::string& keys);
    void printReceiptLine(int number, const std::string& text);
    void signOn(int number);

    // Faults.
    void fallSilent(int number, size_t afterBytes = 0);
    // Silent from the station's first line that begins with `start`, which
    // the register receives but never answers: switched off in the middle of
    // a message.
    void fallSilentAtLine(int number, const std::string& start);
    void speakAgain(int number);
    void sendRawBytes(int number, const std::vector<uint8_t>& bytes);
    void breakNextFrame(int number);
    void refuseNext(int number, bool late = false);
    void throttle(int number, bool on);
    void unplug(int number);
    // A new port for the register; slavePath(number) then names it.
    void replug(int number);

  private:
    EmulatedRegister& at(int number) const;
    void run();
    void wake() const;
    template <typename Action> void act(int number, Action action);

    std::vector<std::unique_ptr<EmulatedRegister>> registers;
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    int wakeFd = -1;
    bool running = true;
    std::thread worker;
};

} // namespace vemo::sim
