/*
 * Keeps a lease for each released register port on top of ReleasableLink. Release checks the
 * register, port and minutes, releases the link, and stores the lease's end and the port's opener
 * count. TakeBack and Turn both end in Reclaim, which drops the lease, reclaims the link, writes
 * the audit entry and calls tell_. Turn has to be called regularly, or expired and freed ports
 * stay released.
 */
#include "engine/ReleasedPorts.h"

#include "audit/AuditTrail.h"
#include "engine/PortsConfig.h"
#include "engine/ReleasableLink.h"
#include "engine/Station.h"
#include "service/PortHolder.h"

ReleasedPorts::ReleasedPorts(ReleasableLink& link, const Station& station, Tell tell)
    : link_(link), station_(station), tell_(std::move(tell)) {}

std::string ReleasedPorts::PortOf(int ecr) const {
    if (ecr < 1 || ecr > EcrCount) return {};
    return PortsConfig::PortToOpen(station_.ports().portNames[static_cast<std::size_t>(ecr)]);
}

bool ReleasedPorts::Released(int ecr) const {
    return ecr >= 1 && ecr <= EcrCount && released_[static_cast<std::size_t>(ecr)].has_value();
}

ReleasedPorts::Outcome ReleasedPorts::Release(int ecr, int minutes, Clock::time_point now,
                                              const std::string& asker) {
    const std::string number = std::to_string(ecr);
    // Checks run register, port, minutes; a refusal changes nothing.
    if (ecr < 1 || ecr > EcrCount) return {false, "no register \"" + number + "\""};
    const std::string port = PortOf(ecr);
    if (port.empty()) return {false, "register " + number + " has no port"};
    // Allowed range is 1 to MostMinutes, 1440.
    if (minutes < 1 || minutes > MostMinutes)
        return {false, "\"" + std::to_string(minutes) + "\" is no time"};
    link_.Release(ecr);
    // The opener count is taken after link_.Release has closed the channel. Releasing a port
    // already released replaces the lease, with a new end and a fresh count.
    released_[static_cast<std::size_t>(ecr)] =
        Lease{now + std::chrono::minutes(minutes), DeviceOpenedByOthers(port)};
    const std::string text = "port " + port + " of register " + number + " let go of for " +
                             std::to_string(minutes) + " min";
    Audit::Record(AuditAction::Release, number,
                  asker.empty() ? text : text + " (asked by " + asker + ")");
    tell_(true, text);
    return {true, text};
}

ReleasedPorts::Outcome ReleasedPorts::TakeBack(int ecr, const std::string& asker) {
    const std::string number = std::to_string(ecr);
    if (ecr < 1 || ecr > EcrCount) return {false, "no register \"" + number + "\""};
    const std::string port = PortOf(ecr);
    if (port.empty()) return {false, "register " + number + " has no port"};
    if (!Released(ecr)) return {false, "the port of register " + number + " is not let go of"};
    Reclaim(ecr, "on request", asker);
    return {true, "port " + port + " of register " + number + " taken back"};
}

void ReleasedPorts::Reclaim(int ecr, const std::string& why, const std::string& asker) {
    const auto at = static_cast<std::size_t>(ecr);
    // A register with no lease is left alone, so a second take-back stays silent.
    if (!released_[at]) return;
    released_[at].reset();
    link_.Reclaim(ecr);
    const std::string text =
        "port " + PortOf(ecr) + " of register " + std::to_string(ecr) + " taken back (" + why + ")";
    Audit::Record(AuditAction::Release, std::to_string(ecr),
                  asker.empty() ? text : text + ", asked by " + asker);
    tell_(false, text);
}

void ReleasedPorts::Turn(Clock::time_point now) {
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        auto& released = released_[static_cast<std::size_t>(ecr)];
        if (!released) continue;
        // Expiry is checked before the openers, so a lease past its end is reclaimed even while
        // the port is held.
        if (now >= released->until) {
            Reclaim(ecr, "its time is up");
            continue;
        }
        // With openedBefore 1, a tool opening the port makes the count 2 and sets seenHeld; once
        // it closes, the count is back to 1 and the port is reclaimed. A port no tool ever opens
        // waits for its time to run out.
        const bool held = DeviceOpenedByOthers(PortOf(ecr)) > released->openedBefore;
        if (held)
            released->seenHeld = true;
        else if (released->seenHeld)
            Reclaim(ecr, "the port is free again");
    }
}
