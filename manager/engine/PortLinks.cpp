#include "engine/PortLinks.h"

#include "common/CaptionIndex.h"
#include "engine/EcrLink.h"
#include "engine/StationState.h"

namespace {
// The link takes the rate in the low 16 bits of its line configuration; the
// bits above name parity and data bits, which a stray rate must not set.
int32_t LineConfigFor(int32_t baudRate) {
    if (baudRate <= 0 || baudRate > 0xFFFF) return PortsConfig::DefaultBaudRate;
    return baudRate;
}
} // namespace

void PortLinks::OpenLink(int ecr) {
    const std::string port =
        PortsConfig::PortToOpen(state_.ports.portNames[static_cast<std::size_t>(ecr)]);
    if (port.empty()) return;
    const int32_t channel =
        link_.Open(port, ecr, LineConfigFor(state_.ports.baudRates[static_cast<std::size_t>(ecr)]));
    // A refused reopen of a link that is still open leaves it working.
    if (channel >= 0) {
        state_.linkOpen[ecr] = true;
        retryAt_[ecr].reset();
    } else if (!state_.linkOpen[ecr]) {
        retryAt_[ecr] = clock_.Now() + RetryInterval;
    }
    state_.portProblems[ecr] = channel < 0 ? link_.OpenProblem(port) : std::string();
    state_.monitor.SetLine(MonitorLine::OnlineEcrs,
                           state_.captions.Caption(channel < 0 ? CaptionIndex::NotConnected
                                                               : CaptionIndex::Connected));
}

void PortLinks::SetSerial() {
    link_.Close(0);
    state_.linkOpen = EcrFlags{};
    retryAt_.Fill({});
    state_.portProblems.Fill({});
    // Opened in turn; the ports that stay shut are retried from here on.
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        OpenLink(ecr);
}

void PortLinks::CloseAll() {
    link_.Close(0);
    state_.linkOpen = EcrFlags{};
    retryAt_.Fill({});
}

void PortLinks::HungUp(int ecr, StationClock::TimePoint now) {
    // The channel must be closed for the same port name to open again, and
    // an adapter that returns comes back as a new device.
    link_.Close(ecr);
    state_.linkOpen[ecr] = false;
    retryAt_[ecr] = now + RetryInterval;
    state_.monitor.SetLine(MonitorLine::TransferStatus, std::to_string(ecr) + " disconnected");
}

void PortLinks::RetryHungUp(StationClock::TimePoint now) {
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        if (!retryAt_[ecr] || now < *retryAt_[ecr]) continue;
        const std::string port =
            PortsConfig::PortToOpen(state_.ports.portNames[static_cast<std::size_t>(ecr)]);
        if (port.empty()) {
            retryAt_[ecr].reset();
            continue;
        }
        if (link_.Open(port, ecr,
                       LineConfigFor(state_.ports.baudRates[static_cast<std::size_t>(ecr)])) < 0) {
            retryAt_[ecr] = now + RetryInterval;
            continue;
        }
        retryAt_[ecr].reset();
        state_.linkOpen[ecr] = true;
        state_.portProblems[ecr].clear();
        state_.monitor.SetLine(MonitorLine::TransferStatus, std::to_string(ecr) + " reconnected");
    }
}
