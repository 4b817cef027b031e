#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/Interrupt.h"
#include "cli/TrimBlanks.h"
#include "common/CaptionIndex.h"
#include "engine/Station.h"

namespace {

std::string RightTrimmed(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// "1<TAB>/dev/ttyS0<TAB>on line<TAB>TILL ONE<TAB>0B<TAB>05": tabs, so that
// a script can cut the columns even when a name holds blanks.
std::string RegisterLine(const CliSession& session, Station& station, int ecr) {
    const auto at = static_cast<std::size_t>(ecr);
    std::string line =
        std::to_string(ecr) + "\t" + PortsConfig::PortToOpen(station.ports().portNames[at]);
    if (session.link().OpenFailed(ecr))
        return line + "\t" + TrimBlanks(station.Caption(CaptionIndex::NotConnected)) + "\t-\t-\t-";
    if (!station.Online(ecr)) return line + "\toff line\t-\t-\t-";
    const EcrContext& context = station.Context(ecr);
    const std::string name = RightTrimmed(station.EcrName(ecr));
    return line + "\ton line\t" + (name.empty() ? "-" : name) + "\t" + context.ecrTypeCode + "\t" +
           context.ecrModelCode;
}

} // namespace

int RunStatus(CliSession& session, const CliRequest& request) {
    Station& station = session.station();
    EcrFlags withPort;
    bool any = false;
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        const auto at = static_cast<std::size_t>(ecr);
        withPort[ecr] = !PortsConfig::PortToOpen(station.ports().portNames[at]).empty();
        any = any || withPort[ecr];
    }
    if (!any) {
        session.Message("vemo: " + session.PortsFile() + ": no register has a port");
        return ExitCode::Usage;
    }
    // A register that cannot come on line is what status reports, not a
    // reason to stop: the list is printed whatever the wait gave.
    const auto waited =
        session.WaitOnLine(withPort, std::chrono::seconds(request.timeoutSeconds), false);
    if (waited == ExitCode::Interrupted) return ExitCode::Interrupted;
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        if (withPort[ecr]) session.Result(RegisterLine(session, station, ecr));
    return waited ? ExitCode::Failed : ExitCode::Success;
}
