#include "cli/CliSession.h"

#include "audit/AuditTrail.h"
#include "cli/ExitCode.h"
#include "cli/Interrupt.h"
#include "cli/TrimBlanks.h"
#include "common/CaptionIndex.h"
#include "engine/Station.h"
#include "engine/programming/ProgrammingJob.h"
#include "files/ConfigFileCommands.h"
#include "files/OpenForWrite.h"
#include "history/HistoryArchive.h"
#include "image/EcrListText.h"
#include "startup/DataFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {
constexpr const char* PortsName = "Ports.txt";
// A register that has said nothing for this long is not waited for to take
// the abort record: it is unplugged, or switched off.
constexpr std::chrono::seconds AbortQuiet{1};

bool AnyFlag(const EcrFlags& flags) {
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        if (flags[ecr]) return true;
    return false;
}
} // namespace

CliSession::CliSession(const CliRequest& request, std::string programDir, std::FILE* out,
                       std::FILE* err)
    : request_(request), programDir_(std::move(programDir)), out_(out), err_(err),
      ui_(request.yes, err), link_(vemoLink_, clock_),
      progress_(err, ::isatty(::fileno(err)) == 1) {
    ui_.SetBeforeMessage([this] { progress_.Clear(); });
}

CliSession::~CliSession() {
    progress_.Clear();
    loop_.reset();
    station_.reset();
    TellAuditProblems();
    if (audit_) Audit::Install(nullptr);
    // The links belong to the process, not to the station: close them all.
    vemoLink_.Close(0);
}

void CliSession::Message(const std::string& text) {
    progress_.Clear();
    std::fprintf(err_, "%s\n", text.c_str());
    std::fflush(err_);
}

void CliSession::Output(const std::string& bytes) {
    progress_.Clear();
    std::fwrite(bytes.data(), 1, bytes.size(), out_);
    std::fflush(out_);
}

void CliSession::TellAuditProblems() {
    if (!audit_) return;
    for (const std::string& problem : audit_->TakeProblems())
        Message("vemo: " + problem);
}

void CliSession::Result(const std::string& text) {
    progress_.Clear();
    std::fprintf(out_, "%s\n", text.c_str());
    std::fflush(out_);
}

std::optional<int> CliSession::Start() {
    // A mistyped --data must not quietly become a new, empty data folder.
    if (!request_.dataDir.empty() && !std::filesystem::is_directory(request_.dataDir)) {
        Message("vemo: " + request_.dataDir + ": no such folder");
        return ExitCode::Usage;
    }
    const DataFolders folders = ResolveDataFolders(programDir_, request_.dataDir);
    if (!folders.error.empty()) {
        Message("vemo: " + folders.error);
        return ExitCode::Usage;
    }
    dataFolder_ = folders.data;
    portsFile_ = folders.data + PortsName;
    // Without it no link opens, and every wait would end in a time-out.
    if (std::ifstream ports(portsFile_); !ports) {
        Message("vemo: " + portsFile_ + ": cannot be read (" + std::strerror(errno) + ")");
        return ExitCode::Usage;
    }
    // What the operator changes through vemo is recorded like the window's.
    audit_ = std::make_unique<AuditTrail>(folders.data, "vemo");
    Audit::Install(audit_.get());
    station_ = std::make_unique<Station>(folders.data, folders.shipped, ui_, link_, clock_);
    // Every report made goes into the sales history, and no register is
    // zeroed before its closing is in it.
    archive_ = std::make_unique<HistoryArchive>(
        folders.data + "history.sqlite", AuditTrail::HostName(),
        [this](const std::string& text) { Message("vemo: " + text); });
    station_->SetArchive(archive_.get());
    station_->Start();
    // Without the character table every text read would be blanks and every
    // text programmed garbage: the window warns, the command line stops.
    if (!station_->CharacterTableProblem().empty()) return ExitCode::Usage;
    loop_ = std::make_unique<StationLoop>(*station_, link_, progress_);
    return std::nullopt;
}

std::optional<int> CliSession::CheckPorts(const EcrFlags& registers) {
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        if (!registers[ecr]) continue;
        const auto at = static_cast<std::size_t>(ecr);
        if (PortsConfig::PortToOpen(station_->ports().portNames[at]).empty()) {
            Message("vemo: " + portsFile_ + ", line " + std::to_string(ecr) + ": register " +
                    std::to_string(ecr) + " has no port");
            return ExitCode::Usage;
        }
    }
    return std::nullopt;
}

std::string CliSession::EcrList(const EcrFlags& registers) const {
    return TrimBlanks(EcrListText(station_->Caption(CaptionIndex::EcrList), registers));
}

EcrFlags CliSession::NotOnLine(const EcrFlags& registers) const {
    EcrFlags missing;
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        missing[ecr] = registers[ecr] && !station_->Online(ecr);
    return missing;
}

bool CliSession::Idle() const {
    const Station& station = *station_;
    return !station.DumpActive() && !station.ProgActive() && station.requestList().Empty() &&
           !station.CommandPending() && station.NextCommand() == 0 &&
           station.programming().run().wait == ProgrammingRun::Wait::None;
}

std::optional<int> CliSession::WaitOnLine(const EcrFlags& registers, std::chrono::seconds timeout,
                                          bool stopAtClosedPort) {
    const auto deadline = StationLoop::Clock::now() + timeout;
    // The first step opens the links once more, as the window's first does;
    // a port that does not open then will not open by waiting.
    loop_->Step();
    EcrFlags awaited = registers;
    bool closedPort = false;
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        if (!registers[ecr] || !link_.OpenFailed(ecr)) continue;
        const auto at = static_cast<std::size_t>(ecr);
        Message("ECR " + std::to_string(ecr) + ", port " +
                PortsConfig::PortToOpen(station_->ports().portNames[at]) + ": " +
                TrimBlanks(station_->Caption(CaptionIndex::NotConnected)));
        // What the person at the terminal can do about it, when it is known.
        if (const std::string& problem = station_->PortProblem(ecr); !problem.empty())
            Message(problem);
        awaited[ecr] = false;
        closedPort = true;
    }
    if (closedPort && stopAtClosedPort) return ExitCode::Failed;
    const bool ready =
        loop_->RunUntil([&] { return !AnyFlag(NotOnLine(awaited)) && Idle(); }, deadline);
    if (Interrupted()) return ExitCode::Interrupted;
    if (ready) return closedPort ? std::optional<int>(ExitCode::Failed) : std::nullopt;
    const EcrFlags missing = NotOnLine(awaited);
    if (AnyFlag(missing))
        Message("Not on line after " + std::to_string(timeout.count()) + " s: " + EcrList(missing));
    else
        Message("The station was still busy after " + std::to_string(timeout.count()) + " s");
    return ExitCode::Failed;
}

bool CliSession::SilentRegisters(std::chrono::seconds silence, StationLoop::Clock::time_point since,
                                 EcrFlags& silent) const {
    const auto now = StationLoop::Clock::now();
    bool any = false;
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        silent[ecr] = false;
        if (station_->Context(ecr).transferState == ReaderPhase::Idle) continue;
        auto heard = link_.LastHeard(ecr).value_or(since);
        if (heard < since) heard = since;
        if (now - heard >= silence) silent[ecr] = any = true;
    }
    return any;
}

CliSession::TransferEnd CliSession::RunTransfer(std::chrono::seconds silence) {
    const auto since = StationLoop::Clock::now();
    EcrFlags silent;
    loop_->RunUntil([&] { return Idle() || SilentRegisters(silence, since, silent); },
                    StationLoop::Clock::time_point::max());
    if (Interrupted()) {
        Message("Interrupted: the transfer is aborted");
        Abort();
        return TransferEnd::Interrupted;
    }
    if (!Idle()) {
        Message("No answer for " + std::to_string(silence.count()) + " s from " + EcrList(silent) +
                " The transfer is aborted.");
        Abort();
        return TransferEnd::Silent;
    }
    return AnyFlag(loop_->Failed()) ? TransferEnd::Failed : TransferEnd::Completed;
}

void CliSession::Abort() {
    // The window's Abort without its question, which the interrupt has
    // answered: it tells every register that takes part and stops the job.
    station_->AbortTransfer();
    // The record goes at the register's next ready, which a register in the
    // middle of a dump sends only when its block is through: seconds on a
    // slow line. Wait as long as it keeps talking (and no longer than the
    // silence limit of the transfer), not for a fixed moment.
    const auto started = StationLoop::Clock::now();
    auto waiting = [this, started] {
        const auto now = StationLoop::Clock::now();
        for (int ecr = 1; ecr <= EcrCount; ++ecr) {
            if (station_->Context(ecr).outMsg.empty()) continue;
            auto heard = link_.LastHeard(ecr).value_or(started);
            if (heard < started) heard = started;
            if (now - heard < AbortQuiet) return true;
        }
        return false;
    };
    const auto deadline = started + std::chrono::seconds(std::max(request_.timeoutSeconds, 1));
    while (waiting() && StationLoop::Clock::now() < deadline) {
        loop_->Step();
        std::this_thread::sleep_for(StationLoop::StepInterval);
    }
}

std::optional<int> CliSession::LoadDataFile(const std::string& name) {
    if (auto error = station_->LoadConfigFile(name)) {
        ui_.ShowInfo(LoadFailureText(*error, station_->captions()));
        return ExitCode::Usage;
    }
    return std::nullopt;
}

std::optional<int> CliSession::SaveDataFile(const std::string& name) {
    if (!ConfirmOverwrite(name, ui_)) {
        Message("Not saved");
        return ExitCode::Failed;
    }
    if (auto error = station_->SaveConfigFile(name)) {
        ui_.ShowInfo(error->Describe());
        return ExitCode::Usage;
    }
    return std::nullopt;
}

std::optional<int> CliSession::SaveReportFile(const std::string& name, const std::string& bytes) {
    if (!ConfirmOverwrite(name, ui_)) {
        Message("Not saved");
        return ExitCode::Failed;
    }
    if (auto error = station_->SaveReport(name, bytes)) {
        ui_.ShowInfo(error->Describe());
        return ExitCode::Usage;
    }
    return std::nullopt;
}

std::optional<int> CliSession::FinishTransfer(std::chrono::seconds silence, bool tellStatus) {
    switch (RunTransfer(silence)) {
    case TransferEnd::Completed:
        break;
    case TransferEnd::Interrupted:
        return ExitCode::Interrupted;
    // "Error on" has named the register.
    case TransferEnd::Failed:
    case TransferEnd::Silent:
        return ExitCode::Failed;
    }
    if (tellStatus) Result(TrimBlanks(station_->monitor().Line(MonitorLine::TransferStatus)));
    return std::nullopt;
}
