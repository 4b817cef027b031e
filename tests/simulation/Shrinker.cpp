/*
 * Shrinks a failing event list by delta debugging. Shrink tries parts alone and lists without a
 * part at growing granularity, then removes single events, and keeps any list that StillFails
 * confirms, by a full replay, still breaks the same invariant about the same subject. Every replay
 * spends one try, and once none are left StillFails answers false, so Shrink stops and returns the
 * list it holds.
 */
#include "Shrinker.h"

#include "Simulation.h"

#include <algorithm>

namespace vemo::simulation {
namespace {

// The events with [from, to) cut out; the rest keep their order.
std::vector<Event> Without(const std::vector<Event>& events, std::size_t from, std::size_t to) {
    std::vector<Event> rest(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(from));
    rest.insert(rest.end(), events.begin() + static_cast<std::ptrdiff_t>(to), events.end());
    return rest;
}

} // namespace

bool Shrinker::StillFails(const std::vector<Event>& events) {
    // Running out of tries counts as not failing, which ends every loop in Shrink.
    if (triesLeft_ == 0) return false;
    --triesLeft_;
    ++tries_;
    const RunResult result = Simulation::RunEvents(config_, events);
    return result.violation && result.violation->invariant == invariant_ &&
           (subject_.empty() || result.violation->subject == subject_);
}

std::vector<Event> Shrinker::Shrink(std::vector<Event> events) {
    // The events after the failing one never ran: they go first.
    std::size_t parts = 2;
    while (events.size() >= 2 && triesLeft_ > 0) {
        const std::size_t size = events.size();
        // Ceiling division: 10 events in 4 parts give chunks of 3, namely [0,3), [3,6), [6,9) and
        // [9,10).
        const std::size_t chunk = (size + parts - 1) / parts;
        bool reduced = false;
        // A part alone, then everything but a part.
        for (std::size_t from = 0; from < size && !reduced; from += chunk) {
            const std::size_t to = std::min(size, from + chunk);
            std::vector<Event> part(events.begin() + static_cast<std::ptrdiff_t>(from),
                                    events.begin() + static_cast<std::ptrdiff_t>(to));
            // With two parts, one part alone is the list without the other part, which the next
            // loop tries, so it is skipped here.
            if (parts > 2 && StillFails(part)) {
                events = std::move(part);
                parts = 2;
                reduced = true;
            }
        }
        for (std::size_t from = 0; from < size && !reduced; from += chunk) {
            std::vector<Event> rest = Without(events, from, std::min(size, from + chunk));
            if (StillFails(rest)) {
                events = std::move(rest);
                // One part fewer, never below 2, because the list has just lost a part.
                parts = std::max<std::size_t>(parts - 1, 2);
                reduced = true;
            }
        }
        if (reduced) continue;
        // Already down to single events with no reduction, so the one-by-one pass below takes
        // over.
        if (parts >= size) break;
        parts = std::min(size, parts * 2);
    }
    // One by one, until no single event can go.
    for (bool reduced = true; reduced && triesLeft_ > 0;) {
        reduced = false;
        // Goes backwards, so removing event i leaves the indices still to visit unchanged.
        for (std::size_t i = events.size(); i-- > 0;) {
            std::vector<Event> rest = Without(events, i, i + 1);
            if (StillFails(rest)) {
                events = std::move(rest);
                reduced = true;
            }
        }
    }
    return events;
}

} // namespace vemo::simulation
