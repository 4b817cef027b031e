#pragma once

#include "cli/CliRequest.h"
#include "cli/ListeningLink.h"
#include "cli/ProgressDisplay.h"
#include "cli/StationLoop.h"
#include "cli/TerminalOperator.h"
#include "engine/SystemClock.h"
#include "engine/VemoInterfLink.h"
#include "reports/ClosingArchive.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

class AuditTrail;
class Station;

// One run of `vemo`: the data folder, the station on the real links, the
// loop that drives it, and the steps every command is made of. Messages go
// to standard error, results to standard output.
class CliSession {
  public:
    enum class TransferEnd { Completed, Failed, Silent, Interrupted };

    CliSession(const CliRequest& request, std::string programDir, std::FILE* out, std::FILE* err);
    ~CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    // Finds the data folder, checks "Ports.txt" and starts the station. The
    // exit status when it cannot.
    std::optional<int> Start();
    // Every named register needs a port in "Ports.txt".
    std::optional<int> CheckPorts(const EcrFlags& registers);
    // Opens the links and waits until the named registers are on line and
    // no read runs (their type read has ended). The exit status when not. A
    // port that does not open is reported at once; with stopAtClosedPort the
    // wait ends there, otherwise it goes on for the other registers.
    std::optional<int> WaitOnLine(const EcrFlags& registers, std::chrono::seconds timeout,
                                  bool stopAtClosedPort = true);
    // Runs the started transfer to its end. A register silent for `silence`
    // while it takes part, or Ctrl-C, aborts it as the window's Abort does.
    TransferEnd RunTransfer(std::chrono::seconds silence);
    // RunTransfer, then on success the Transfer Status line ("DUMP Completed",
    // "PROG Completed") as the result unless told not to (a report on
    // standard output is nothing but its lines). The exit status when it did
    // not end well.
    std::optional<int> FinishTransfer(std::chrono::seconds silence, bool tellStatus = true);
    // "Load Conf File" and "Save Conf File" with the full name of the file
    // of the command line (DataFileName). The save asks "Overwrite ... ?"
    // first, as the window's does. The exit status when the file was not
    // loaded or saved; what went wrong has been told.
    std::optional<int> LoadDataFile(const std::string& name);
    std::optional<int> SaveDataFile(const std::string& name);

    // The report written as the window's Save writes it, after asking before
    // replacing a file. The exit status when it was not written; what went
    // wrong has been told.
    std::optional<int> SaveReportFile(const std::string& name, const std::string& bytes);
    // A question to the operator: Yes only with --yes.
    bool Confirm(const std::string& question) { return ui_.AskYesNo(question); }

    // No read or programming running, prepared or waiting to follow.
    bool Idle() const;
    // Registers that are not on line, among the named ones.
    EcrFlags NotOnLine(const EcrFlags& registers) const;
    // " ECR : 1, 3. " in the station's own words.
    std::string EcrList(const EcrFlags& registers) const;

    // Questions of the station answered No so far.
    int Declined() const { return ui_.Declined(); }

    Station& station() { return *station_; }
    const ListeningLink& link() const { return link_; }
    ListeningLink& link() { return link_; }
    StationLoop& loop() { return *loop_; }
    const std::string& PortsFile() const { return portsFile_; }
    // The data folder, with its trailing '/'.
    const std::string& DataFolder() const { return dataFolder_; }

    // A line to standard error, or to standard output.
    void Message(const std::string& text);
    void Result(const std::string& text);
    // Bytes to standard output as they are.
    void Output(const std::string& bytes);
    // Audit entries that could not be written, each a line to standard error.
    void TellAuditProblems();

  private:
    void Abort();
    bool SilentRegisters(std::chrono::seconds silence, StationLoop::Clock::time_point since,
                         EcrFlags& silent) const;

    const CliRequest& request_;
    std::string programDir_;
    std::FILE* out_;
    std::FILE* err_;
    std::string portsFile_;
    std::string dataFolder_;
    TerminalOperator ui_;
    SystemClock clock_;
    VemoInterfLink vemoLink_;
    ListeningLink link_;
    ProgressDisplay progress_;
    std::unique_ptr<AuditTrail> audit_;
    std::unique_ptr<ClosingArchive> archive_;
    std::unique_ptr<Station> station_;
    std::unique_ptr<StationLoop> loop_;
};
