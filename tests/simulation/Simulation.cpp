/*
 * Plays one run of a shop and reports how it went. A Session builds the world, then the oracle and
 * invariants over it once the world is up; each step applies an event, lets simulated time run,
 * checks the invariants and takes the oracle's violations. RunSeed draws events from a generator
 * seeded as the run goes, while RunEvents plays a given list. Both end with Finish, which brings
 * every register back and lets the shop settle before a final check, and both count violations
 * through Note.
 */
#include "Simulation.h"

#include "EventGenerator.h"
#include "Invariants.h"
#include "Oracle.h"
#include "World.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace vemo::simulation {
namespace {

// Settling lasts at most 150 simulated seconds, checked after each one-second slice.
constexpr Micros kSettleLimit = 150 * Seconds;
constexpr Micros kSettleSlice = 1 * Seconds;

// The world with its oracle and invariants, wired together.
class Session {
  public:
    explicit Session(const ShopConfig& config) : world_(config) {
        // The hooks are set before SetUp; hand-offs during SetUp find no oracle yet and are
        // dropped, because the oracle is built only once the world is up.
        world_.onHandOff = [this](int ecr, const std::string& bytes) {
            if (oracle_) oracle_->OnHandOff(ecr, bytes);
        };
        world_.beforeZeroize = [this] { oracle_->BeforeZeroize(); };
        world_.beforeTableChange = [this] { oracle_->BeforeTableChange(); };
        // When SetUp fails, oracle_ stays empty and Ready is false; Step and Finish must not be
        // called then.
        if (!world_.SetUp()) return;
        oracle_.emplace(world_);
        invariants_.emplace(*oracle_);
    }

    bool Ready() const { return oracle_.has_value(); }
    World& world() { return world_; }

    // The first violation the step brought, if any.
    std::optional<Violation> Step(const Event& event) {
        // Setting VEMO_SIM_TRACE to any value prints each event with the simulated time and the
        // station's command state.
        if (std::getenv("VEMO_SIM_TRACE"))
            std::printf("%10.3f  EVENT %s (pending %d: %d, next %d)\n",
                        static_cast<double>(world_.Now()) / 1e6, ToText(event).c_str(),
                        world_.station().CommandPending() ? 1 : 0,
                        static_cast<int>(world_.station().PendingCommand()),
                        static_cast<int>(world_.station().NextCommand()));
        // The oracle sees the event both before and after it is applied, together with whether the
        // world took it.
        oracle_->BeforeEvent(event);
        const bool applied = world_.Apply(event);
        oracle_->AfterEvent(event, applied);
        // The oracle is called after every turn of the world during the event's wait, not only at
        // its end.
        world_.Run(event.wait, [this] { oracle_->AfterTurn(); });
        invariants_->Check(false);
        return First();
    }

    // Every register back and answering, and time for the shop to settle.
    std::optional<Violation> Finish() {
        for (int ecr = 1; ecr <= world_.Registers(); ++ecr) {
            SimRegister& r = world_.Register(ecr);
            if (!r.On()) r.SwitchOn(world_.Now());
            if (!r.Answering()) r.SpeakAgain(world_.Now());
        }
        const Micros limit = world_.Now() + kSettleLimit;
        while (world_.Now() < limit) {
            world_.Run(kSettleSlice, [this] { oracle_->AfterTurn(); });
            invariants_->Check(false);
            if (auto violation = First()) return violation;
            // The loop stops early only when the invariants are settled and no oracle episode is
            // open; otherwise it runs to the limit.
            if (invariants_->Settled() && Idle()) break;
        }
        // The final check runs whether or not the shop settled in time.
        invariants_->Check(true);
        return First();
    }
    std::size_t Resyncs() const { return invariants_ ? invariants_->Resyncs() : 0; }
    std::size_t BookingResyncs() const { return invariants_ ? invariants_->BookingResyncs() : 0; }

  private:
    bool Idle() {
        for (const Oracle::Episode& episode : oracle_->Episodes())
            if (episode.since) return false;
        return true;
    }
    // The step's first violation; one step rarely breaks more than one.
    std::optional<Violation> First() {
        // TakeViolations empties the oracle's list, so each violation is reported once; any beyond
        // the first in one step are dropped here.
        std::vector<Violation> found = oracle_->TakeViolations();
        if (found.empty()) return std::nullopt;
        return found.front();
    }

    World world_;
    std::optional<Oracle> oracle_;
    std::optional<Invariants> invariants_;
};

// Counts a violation; true when the run is to stop there.
bool Note(RunResult& result, std::optional<Violation> violation, bool keepGoing) {
    if (!violation) return false;
    ++result.violations;
    if (!result.violation)
        result.violation = std::move(violation);
    else
        result.later.push_back(std::move(*violation));
    // Without keepGoing, the first violation ends the run.
    return !keepGoing;
}

} // namespace

RunResult Simulation::RunSeed(uint64_t seed, std::size_t steps, bool keepGoing) {
    RunResult result;
    Session session(Shop::ConfigForSeed(seed));
    if (!session.Ready()) {
        result.setUp = false;
        return result;
    }
    EventGenerator generator(seed);
    auto note = [&](std::optional<Violation> violation) {
        return Note(result, violation, keepGoing);
    };
    for (std::size_t step = 0; step < steps; ++step) {
        const Event event = generator.Next(session.world());
        // Events are recorded up to and including the first step that broke something; later steps
        // under keepGoing play but are not recorded, so the list ends at the failure.
        if (!result.violation) result.events.push_back(event);
        ++result.steps;
        // On a stop, the resync counts are taken at that point and Finish is skipped.
        if (note(session.Step(event))) {
            result.resyncs = session.Resyncs();
            result.bookingResyncs = session.BookingResyncs();
            return result;
        }
    }
    note(session.Finish());
    result.resyncs = session.Resyncs();
    result.bookingResyncs = session.BookingResyncs();
    return result;
}

RunResult Simulation::RunEvents(const ShopConfig& config, const std::vector<Event>& events,
                                bool keepGoing) {
    RunResult result;
    // The whole list is returned as given, even when the run stops early.
    result.events = events;
    Session session(config);
    if (!session.Ready()) {
        result.setUp = false;
        return result;
    }
    for (const Event& event : events) {
        ++result.steps;
        if (Note(result, session.Step(event), keepGoing)) {
            result.resyncs = session.Resyncs();
            result.bookingResyncs = session.BookingResyncs();
            return result;
        }
    }
    Note(result, session.Finish(), keepGoing);
    result.resyncs = session.Resyncs();
    result.bookingResyncs = session.BookingResyncs();
    return result;
}

} // namespace vemo::simulation
