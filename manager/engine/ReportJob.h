#pragma once

#include "common/FileError.h"
#include "engine/CommandCode.h"
#include "image/EcrFlags.h"
#include "reports/ReportFigures.h"
#include "reports/ReportFile.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class ClosingArchive;
class OperatorInterface;
struct Report;

// Where Save writes the report and in which form.
struct ReportSaveChoice {
    std::string path;
    ReportFileForm form = ReportFileForm::Text;
};
class ReadRequests;
class SendPath;
class StationClock;
struct StationState;

// The four financial reports: the chain of reads each one needs, the report
// made from what they added up, its saving and the zeroing of the registers
// it came from. The window and `vemo report` go through the same calls.
class ReportJob {
  public:
    ReportJob(StationState& state, OperatorInterface& ui, const StationClock& clock,
              ReadRequests& requests, SendPath& send);

    // The menu items (3501-3504), the selection confirmed (3521-3524), the
    // reads in between (3531, 3534, 3541) and the formatting (3511-3514).
    static bool IsReportCommand(CommandCode code);
    // The dispatcher has made sure that 3501-3504 find the engine idle.
    void Execute(CommandCode code);

    // `SaveReport`'s dialog: opens in `reportDir` with text (the first
    // entry), CSV and PDF; the extension typed decides the form, else the
    // entry chosen, whose extension a bare name gets. Asks before replacing
    // a file. Nothing when cancelled or declined.
    std::optional<ReportSaveChoice> ChooseReportFile();

    // The PDF of a report, made by a shell that can draw ("" when it cannot).
    using PdfMaker = std::function<std::string(const Report&)>;
    // `SaveRep` clicked: the dialog, the report in the form chosen, and what
    // went wrong told to the operator.
    void SaveReportAsked(const PdfMaker& makePdf);

    // Writes the saved report (its bytes made by the caller in the form it
    // chose) whole or not at all. Only a file that is complete on disk, of a
    // report the archive holds, enables Zeroize; a failure to write leaves
    // both buttons as they were. When the archive refuses the report, the
    // file is saved, Zeroize stays off and ZeroizeRefusal says why.
    std::optional<FileError> SaveReport(const std::string& path, std::string_view bytes);
    std::string ZeroizeRefusal() const;

    // `ZeroRegisters`: hands the report's zero message to every register of
    // `reportEcr` that is on line. A register counts as zeroed once it has
    // taken the message's last line (sent, and answered by its CR). One off
    // line now, or that has not taken the whole message when
    // ZeroWithdrawAfter has passed or it drops off line, is not zeroed: what
    // of the message has not gone out is withdrawn, from `outMsg` or from
    // the link's queue, so that it cannot complete later over new sales. The
    // registers not zeroed are named once all messages are settled.
    void ZeroRegisters();
    static constexpr std::chrono::seconds ZeroWithdrawAfter{10};

    // After every receive step: notes the zero messages taken and withdraws
    // the ones that waited too long.
    void Step();

    // Abort and a failed transfer end the chain: the cashier buffer goes.
    void DropChain();

    // Where reports and closings are kept (none: nowhere, and Zeroize does
    // not wait for it). Not owned.
    void SetArchive(ClosingArchive* archive) { archive_ = archive; }

  private:
    void ChooseTargets(CommandCode next, bool askPassword);
    void BeginChain();
    void KeepRegistersOfLastRead();
    void TakeOutNetTotalsNotRead();
    // Names the registers chosen that the report does not hold, on the
    // Transfer Status line and in a message.
    void NameNotRead(const EcrFlags& notRead);
    // The read of one link of the chain; `next` runs when it has ended.
    void Continue(CommandCode next, bool started);
    void StartCashierRead();
    void Format(CommandCode code);
    void SettleZeroing();
    // The register sent keys, or was sent a sale's reply, since its report's
    // reads began: its counters may hold what the report does not.
    bool SoldSinceRead(int ecr) const;
    void StopGathering();
    void ArchiveReport(CommandCode format, const EcrFlags& read);
    bool KeepPendingReport();
    bool KeepClosing(const std::string& zeroMessage);
    void NumberClosing(int ecr);

    StationState& state_;
    OperatorInterface& ui_;
    const StationClock& clock_;
    ReadRequests& requests_;
    SendPath& send_;
    ClosingArchive* archive_ = nullptr;
    // A report the archive refused, tried again at Save.
    std::optional<ArchivedReport> pending_;
    // The registers whose closing is due: sent the zero message, not yet
    // known to have taken it.
    EcrFlags closingDue_;
};
