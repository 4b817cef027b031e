#pragma once

#include "SimClock.h"

#include "sim/AckExpectation.h"
#include "sim/KeyInterpreter.h"
#include "sim/LineAnswer.h"
#include "sim/RegisterMemory.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vemo::simulation {

// A group of counters that one zero command clears.
struct ZeroTarget {
    enum class Counters { Totals, Departments, Plus, Cashier };
    Counters counters = Counters::Totals;
    int cashier = 0; // 1..20 for Cashier

    bool operator==(const ZeroTarget&) const = default;
};

std::string Describe(const ZeroTarget& target);
// The figures of the target in a register's memory, in a fixed order.
std::vector<int64_t> CounterValues(const vemo::sim::RegisterMemory& memory,
                                   const ZeroTarget& target);

// What a register did that the oracle has to judge.
struct RegisterFact {
    enum class Kind {
        Zeroed,        // a zero command cleared a group of counters
        DumpDelivered, // the last byte of a dump has left the register
        Refused,       // it refused a line of the station ('E' or 'G')
        PoweredOff,    // switched off (or its power cut after some bytes)
        PoweredOn,     // switched on again, everything it was doing lost
    };
    explicit RegisterFact(Kind kind) : kind(kind) {}

    Kind kind;
    Micros at = 0;
    ZeroTarget target;           // Zeroed
    std::vector<int64_t> before; // Zeroed: the figures it cleared
    int requestCode = 0;         // DumpDelivered
    // DumpDelivered: the memory the dump was made from, as it stood then.
    std::shared_ptr<const vemo::sim::RegisterMemory> memory;
    bool lineEndedInK = false;  // Refused
    bool midExchange = false;   // PoweredOff: it was in the middle of telling or being told
    int lastItemDepartment = 0; // PoweredOff: what its void key would have taken back
    // PoweredOff while in error after refusing a sale's keys: the article it
    // refused, whose refusal the power cut may have kept from the station.
    int refusedDepartment = 0;
};

// One cash register of the simulation, in the same process as the station:
// the line protocol of the register emulator (acknowledgements it expects,
// readies, sign-on, dumps) over the emulator's own key interpreter and
// memory, driven by simulated time instead of a pseudo-terminal. It can fall
// silent (it still hears, but says nothing), be switched off (it hears
// nothing and forgets what it was doing, but keeps its memory), and refuse
// the next line it is told.
class SimRegister {
  public:
    struct Timing {
        Micros keepAlive = 1000 * Millis;
        Micros ackTimeout = 3000 * Millis;
        Micros crAnswerTimeout = 300 * Millis;
        Micros signOnRetry = 3000 * Millis;
        // From power to its first sign-on. A till takes seconds to start;
        // under the link's 800 ms a line cut by the power cut would run on
        // into the identification, which no till can do.
        Micros boot = 1000 * Millis;
        // From the last byte of a frame it gave up to its next frame: past
        // the link's 800 ms, so that the station ends the cut frame before
        // the next begins. Sooner, the next frame's leader would end the cut
        // line and the rest of that frame would read as keys.
        Micros frameGap = 1000 * Millis;
        Micros latency = 2 * Millis; // from a line heard to the answer leaving
    };

    SimRegister(int number, vemo::sim::RegisterMemory memory, bool showsReceiptLines, Micros now);

    // --- the wire ---
    // Bytes the station's link wrote to this register.
    void FromStation(const uint8_t* data, int length, Micros now);
    // Bytes for the station: what has left the register by `now`.
    int TakeOutput(Micros now, uint8_t* buffer, int capacity);
    bool HasOutput(Micros now) const;
    // When the next byte will be ready, if any is on its way.
    std::optional<Micros> NextOutputAt() const;

    // --- its own timers ---
    void OnTime(Micros now);
    Micros NextTimer(Micros now) const;

    // --- the shop's side ---
    void TypeKeys(const std::string& keys);
    void PrintReceiptLine(const std::string& text);
    void FallSilent(std::size_t afterBytes);
    void SpeakAgain(Micros now);
    void SwitchOff(std::size_t afterBytes);
    void SwitchOn(Micros now);
    // 'G': the next line taken as keys is refused with G. 'E': the next
    // line of sale keys (no K at its end, no '=') is refused with E. Either
    // way the register is then in error: the lines that follow are refused
    // with E until the station clears it, asks for data or for its
    // identification, or the operator keys on. `late`: it asks for the next
    // line as if all were well and refuses only once the station's lone CR
    // has told it the message is whole (or its wait for one ran out), as a
    // register that carries out a message only when it has all of it does.
    void RefuseNext(char how, bool late = false) {
        refusal_ = how;
        refuseLate_ = late;
    }

    // A fault on the line for a sabotage run: rewrites a dump's data on its
    // way out, the register's memory left as it is.
    std::function<void(int requestCode, std::vector<uint8_t>& data)> alterDump;

    // --- what the oracle reads ---
    int Number() const { return number_; }
    const vemo::sim::RegisterMemory& Memory() const { return memory_; }
    // What zero commands took off a department's sold amount so far.
    int64_t ZeroedAmount(std::size_t department) const { return zeroedAmount_[department]; }
    bool On() const { return on_; }
    bool Silent() const { return silent_; }
    bool Answering() const { return on_ && !silent_ && !budget_; }
    // Grows with every item sold (never with a void): the register has a
    // new last item.
    int64_t ItemsSold() const;
    // The department (from 1) of the item its void key would take back, or 0.
    int LastItemDepartment() const { return keys_ ? keys_->lastItemDepartment() + 1 : 0; }
    // Nothing under way: signed on, no exchange open, nothing to say.
    bool Settled() const;
    std::vector<RegisterFact> TakeFacts();

  private:
    enum class Waiting { Nothing, CrAnswer, Acknowledgement };
    enum class Purpose { Keys, Entered, Identification };
    enum class BudgetEnd { Silent, Off };
    struct Chunk {
        std::string bytes;
        std::size_t taken = 0;
        Micros releaseAt = 0;
        int dumpCode = 0;
        std::shared_ptr<const vemo::sim::RegisterMemory> memory; // a dump's
    };
    struct Outgoing {
        enum class Kind { Keys, ReceiptLine } kind;
        std::string text;
    };

    void HandleStationLine(const std::string& line);
    bool CheckAcknowledgement(const std::string& line);
    void FinishAcknowledgement();
    void TakeKeys(const std::string& line);
    bool Refuse(const std::string& line);
    // The refusal held back until the message was whole.
    void SayLateRefusal();
    // Says it refused a line and stays in error until it is cleared.
    void EnterError(bool lineEndedInK);
    vemo::sim::LineAnswer Execute(const std::string& line);
    void DetectZeroing(const vemo::sim::RegisterMemory& before, const std::string& command);
    void Answer(const vemo::sim::LineAnswer& answer);
    void SendTextLine(const std::string& text, Purpose purpose);
    // The lines its sales print, shown to the station if it does so.
    void SendReceiptLines(const std::vector<std::string>& lines);
    void SendLeaderLines(const std::vector<std::string>& lines);
    void SendReady();
    void SendDump(std::vector<uint8_t> data, int requestCode);
    void Send(std::string bytes, int dumpCode = 0);
    void StartOutgoing();
    std::string IdentificationMessage() const;
    void Wait(Waiting what, Micros limit);
    void PowerOff();
    void Fact(RegisterFact fact);

    int number_;
    vemo::sim::RegisterMemory memory_;
    std::optional<vemo::sim::KeyInterpreter> keys_;
    Timing timing_;
    Micros now_;

    bool showsReceiptLines_ = true;
    bool on_ = true;
    bool silent_ = false;
    bool signedOn_ = false;
    std::optional<std::size_t> budget_; // bytes left before the budget's end
    BudgetEnd budgetEnd_ = BudgetEnd::Silent;
    char refusal_ = 0;
    bool refuseLate_ = false;
    char refusalDue_ = 0;       // a late refusal, said at the end of the message
    int refusedDepartment_ = 0; // the article of the sale's keys it refused last
    bool ignoringUntilClear_ = false;

    std::string lineBuffer_;
    std::deque<Chunk> chunks_;
    std::deque<Outgoing> outgoing_;
    Waiting waiting_ = Waiting::Nothing;
    Micros waitLimit_ = 0;
    Micros waitDeadline_ = 0;
    std::deque<vemo::sim::AckStep> acknowledgements_;
    Purpose ackPurpose_ = Purpose::Keys;
    std::string acknowledgedKeys_;
    Micros nextSignOn_ = 0;
    Micros lastTraffic_ = 0;
    Micros lastByteOut_ = 0;
    Micros quietUntil_ = 0; // nothing leaves before, after a frame given up
    // The keys since the last K: a zero command is one that holds a '='.
    std::string commandText_;
    std::vector<int64_t> zeroedAmount_;
    int64_t zeroedItems_ = 0; // items the department counters had when zeroed
    std::vector<RegisterFact> facts_;
};

} // namespace vemo::simulation
