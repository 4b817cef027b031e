#include "backup/BackupArchive.h"
#include "backup/DailyBackup.h"
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/Interrupt.h"
#include "common/CaptionIndex.h"
#include "engine/Station.h"
#include "reports/ReportCsv.h"

#include <ctime>

namespace {

std::string StandardOutputForm(const Report& report, ReportFileForm form) {
    if (form == ReportFileForm::Csv) return ReportCsv(report);
    std::string text;
    for (const std::string& line : report.Lines)
        text += line + "\n";
    return text;
}

// Zeroize, and the wait until every register has taken its zero message or
// the message has been withdrawn. The station names the registers it could
// not zero.
int Zero(CliSession& session) {
    Station& station = session.station();
    if (!station.reports().zeroEnabled) {
        session.Message(station.ZeroizeRefusal());
        // Asked for all the same: the station refuses it and records why.
        station.ZeroRegisters();
        return ExitCode::Failed;
    }
    const EcrFlags toZero = station.reports().reportEcr;
    const std::string question =
        station.Caption(CaptionIndex::Zeroize) + " " + session.EcrList(toZero) + "?";
    if (!session.Confirm(question)) {
        session.Message("Not zeroed");
        return ExitCode::Failed;
    }
    station.ZeroRegisters();
    // The archive refused the closing: nothing was sent (the station said why).
    if (station.reports().zeroEnabled) return ExitCode::Failed;
    // The station settles every zero within its window, withdrawing what is
    // not taken; the wait allows for a history that keeps each register's
    // closing waiting on a lock, so that no register taken is left without
    // its closing and audit entry by an early exit.
    const auto deadline =
        StationLoop::Clock::now() + ReportJob::ZeroWithdrawAfter + std::chrono::seconds(60);
    if (!session.loop().RunUntil([&] { return !station.reports().ZeroInFlight(); }, deadline)) {
        if (Interrupted()) return ExitCode::Interrupted;
        session.Message("vemo: the zero messages were not settled in time: " +
                        session.EcrList(toZero));
        return ExitCode::Failed;
    }
    if (Any(station.reports().zeroed))
        session.Result("Zeroed " + session.EcrList(station.reports().zeroed));
    for (const ClosingNumber& closing : station.reports().closings)
        if (station.reports().zeroed[closing.Ecr])
            session.Message("Closing " + std::to_string(closing.Closing) + " of register " +
                            std::to_string(closing.Ecr));
    // The day's first closing is backed up; a backup that fails is told and
    // changes nothing of the zeroing.
    if (!station.reports().closings.empty()) {
        const DailyBackupResult daily = BackupAtClosing(
            PlanBackupOf(station.DataDir(), station.Articles()), std::time(nullptr));
        if (!daily.Problem.empty())
            session.Message("vemo: " + daily.Problem);
        else if (daily.Taken())
            session.Message("Backup taken: " + daily.Outcome.ArchivePath);
    }
    return Any(station.reports().notZeroed) ? ExitCode::Failed : ExitCode::Success;
}

} // namespace

int RunReport(CliSession& session, const CliRequest& request) {
    Station& station = session.station();
    if (auto failed = session.CheckPorts(request.registers)) return *failed;
    const std::chrono::seconds timeout(request.timeoutSeconds);
    if (auto failed = session.WaitOnLine(request.registers, timeout)) return *failed;

    session.loop().ForgetFailures();
    const uint64_t before = station.reports().raiseRequests;
    // Reports > KIND in the window: the check-box variant of the selection
    // dialog with the named registers ticked and the others not, the
    // password typed, OK.
    if (station.StartReport(request.command, request.registers, request.password.value_or("0"))) {
        session.Message("The " + request.kindWord + " report did not start");
        return ExitCode::Failed;
    }
    if (auto failed = session.FinishTransfer(timeout, !request.outFile.empty())) return *failed;
    const ReportState& reports = station.reports();
    if (reports.raiseRequests == before || !reports.current) {
        session.Message("The " + request.kindWord + " report was not made");
        return ExitCode::Failed;
    }
    // A register named that the report holds nothing of has been named as
    // not read by the station; the report of the others is still given.
    const int readAll = Any(reports.notRead) ? ExitCode::Failed : ExitCode::Success;
    if (request.outFile.empty()) {
        session.Output(StandardOutputForm(*reports.current, request.reportForm));
        return readAll;
    }
    if (auto failed = session.SaveReportFile(request.outFile,
                                             ReportFileBytes(*reports.current, request.reportForm)))
        return *failed;
    session.Result("Saved " + request.outFile);
    const int zeroed = request.zero ? Zero(session) : ExitCode::Success;
    return zeroed != ExitCode::Success ? zeroed : readAll;
}
