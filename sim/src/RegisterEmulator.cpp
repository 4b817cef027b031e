/*
 * Runs one to eight emulated registers on a worker thread that polls their port descriptors
 * together with an eventfd used for wake-ups. Every register is touched only under the one mutex.
 * Public calls take it, change the register through act, then write the eventfd so the worker
 * leaves poll and recomputes read and write interest and deadlines. After each round the worker
 * signals the condition variable, and that signal is what lets waitUntil and waitUntilMemory see
 * changes.
 */
#include "sim/RegisterEmulator.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace vemo::sim {

RegisterEmulator::RegisterEmulator(std::vector<RegisterSetup> setups,
                                   EmulatedRegister::Timing timing) {
    if (setups.empty() || setups.size() > 8) throw std::invalid_argument("one to eight registers");
    for (RegisterSetup& setup : setups)
        registers.push_back(std::make_unique<EmulatedRegister>(std::move(setup.memory),
                                                               setup.signOnAtPowerUp, timing));
    wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) throw std::runtime_error("cannot create the emulator's wake-up event");
    // The worker starts last, once the registers and the wake-up descriptor exist.
    worker = std::thread([this] { run(); });
}

RegisterEmulator::~RegisterEmulator() {
    {
        std::lock_guard<std::mutex> guard(lock);
        // Cleared under the lock, where the worker tests it. The wake then ends any poll in
        // progress, and the descriptor is closed only after join, when nothing polls it any more.
        running = false;
    }
    wake();
    worker.join();
    ::close(wakeFd);
}

// Numbers are 1-based, and callers hold the lock.
EmulatedRegister& RegisterEmulator::at(int number) const {
    if (number < 1 || number > registerCount()) throw std::out_of_range("no such register");
    return *registers[static_cast<size_t>(number - 1)];
}

void RegisterEmulator::wake() const {
    uint64_t one = 1;
    ssize_t ignored = ::write(wakeFd, &one, sizeof one);
    (void)ignored;
}

template <typename Action> void RegisterEmulator::act(int number, Action action) {
    {
        std::lock_guard<std::mutex> guard(lock);
        action(at(number));
    }
    // Sent after the change so the next poll is built from the register's new state instead of
    // waiting up to a second.
    wake();
}

void RegisterEmulator::run() {
    std::unique_lock<std::mutex> guard(lock);
    while (running) {
        auto now = EmulatedRegister::Clock::now();
        std::vector<pollfd> fds{pollfd{wakeFd, POLLIN, 0}};
        // owners stays parallel to fds, with a null entry at index 0 for the wake-up descriptor.
        std::vector<EmulatedRegister*> owners{nullptr};
        // The worker wakes at least once a second even when no register has an earlier deadline.
        auto deadline = now + std::chrono::seconds(1);
        for (auto& reg : registers) {
            auto next = reg->nextDeadline(now);
            if (next < deadline) deadline = next;
            if (reg->portFd() < 0) continue;
            short events = POLLIN;
            if (reg->wantsToWrite(now)) events |= POLLOUT;
            fds.push_back(pollfd{reg->portFd(), events, 0});
            owners.push_back(reg.get());
        }
        // Rounded up so the wait does not end just before a deadline and spin; a deadline already
        // past gives a zero wait.
        auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        // The lock is released only during poll, so API calls run while the worker waits.
        guard.unlock();
        ::poll(fds.data(), fds.size(), static_cast<int>(waitMs < 0 ? 0 : waitMs));
        guard.lock();
        if (fds[0].revents & POLLIN) {
            uint64_t count;
            // Reading resets the eventfd counter; otherwise it would stay readable and every poll
            // would return at once.
            ssize_t ignored = ::read(wakeFd, &count, sizeof count);
            (void)ignored;
        }
        now = EmulatedRegister::Clock::now();
        for (size_t i = 1; i < fds.size(); ++i) {
            // The register may have been unplugged while the thread waited.
            if (owners[i]->portFd() != fds[i].fd) continue;
            if (fds[i].revents & POLLIN) owners[i]->onReadable(now);
            if (fds[i].revents & POLLOUT) owners[i]->onWritable(now);
        }
        // Every register gets its timed work each round, whether or not its port had events.
        for (auto& reg : registers)
            reg->onTime(now);
        changed.notify_all();
    }
}

std::string RegisterEmulator::slavePath(int number) const {
    std::lock_guard<std::mutex> guard(lock);
    return at(number).slavePath();
}

bool RegisterEmulator::writePortsFile(const std::string& folder, int baudRate) const {
    std::string name = folder.empty() ? "Ports.txt" : folder + "/Ports.txt";
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr) return false;
    for (int n = 1; n <= registerCount(); ++n)
        std::fprintf(file, "%d %s\r\n", baudRate, slavePath(n).c_str());
    return std::fclose(file) == 0;
}

RegisterMemory RegisterEmulator::memory(int number) const {
    std::lock_guard<std::mutex> guard(lock);
    return at(number).memory();
}

void RegisterEmulator::setMemory(int number, const RegisterMemory& memory) {
    act(number, [&](EmulatedRegister& reg) {
        reg.memory() = memory;
        // When the copied PLU table's size differs from the model's PLU count, resizeToModel
        // brings the two back in line.
        if (reg.memory().plus.size() != reg.memory().model.pluCount) reg.memory().resizeToModel();
    });
}

void RegisterEmulator::changeMemory(int number,
                                    const std::function<void(RegisterMemory&)>& change) {
    act(number, [&](EmulatedRegister& reg) { change(reg.memory()); });
}

RegisterStatus RegisterEmulator::status(int number) const {
    std::lock_guard<std::mutex> guard(lock);
    return at(number).status();
}

bool RegisterEmulator::waitUntil(int number,
                                 const std::function<bool(const RegisterStatus&)>& condition,
                                 std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> guard(lock);
    EmulatedRegister& reg = at(number);
    // The condition runs with the lock held, once at the start and again after each notification,
    // so it must not call the emulator's locking methods. False means it still failed at the
    // timeout.
    return changed.wait_for(guard, timeout, [&] { return condition(reg.status()); });
}

bool RegisterEmulator::waitUntilMemory(int number,
                                       const std::function<bool(const RegisterMemory&)>& condition,
                                       std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> guard(lock);
    EmulatedRegister& reg = at(number);
    return changed.wait_for(guard, timeout, [&] { return condition(reg.memory()); });
}

void RegisterEmulator::typeKeys(int number, const std::string& keys) {
    act(number, [&](EmulatedRegister& reg) { reg.typeKeys(keys); });
}

void RegisterEmulator::printReceiptLine(int number, const std::string& text) {
    act(number, [&](EmulatedRegister& reg) { reg.printReceiptLine(text); });
}

void RegisterEmulator::signOn(int number) {
    act(number, [](EmulatedRegister& reg) { reg.signOn(); });
}

void RegisterEmulator::fallSilent(int number, size_t afterBytes) {
    act(number, [&](EmulatedRegister& reg) { reg.fallSilent(afterBytes); });
}

void RegisterEmulator::fallSilentAtLine(int number, const std::string& start) {
    act(number, [&](EmulatedRegister& reg) { reg.fallSilentAtLine(start); });
}

void RegisterEmulator::speakAgain(int number) {
    act(number, [](EmulatedRegister& reg) { reg.speakAgain(); });
}

void RegisterEmulator::sendRawBytes(int number, const std::vector<uint8_t>& bytes) {
    act(number, [&](EmulatedRegister& reg) { reg.sendRawBytes(bytes); });
}

void RegisterEmulator::breakNextFrame(int number) {
    act(number, [](EmulatedRegister& reg) { reg.breakNextFrame(); });
}

void RegisterEmulator::refuseNext(int number, bool late) {
    act(number, [late](EmulatedRegister& reg) { reg.refuseNext(late); });
}

void RegisterEmulator::throttle(int number, bool on) {
    act(number, [&](EmulatedRegister& reg) { reg.throttle(on); });
}

void RegisterEmulator::unplug(int number) {
    act(number, [](EmulatedRegister& reg) { reg.unplug(); });
}

void RegisterEmulator::replug(int number) {
    act(number, [](EmulatedRegister& reg) { reg.replug(); });
}

} // namespace vemo::sim
