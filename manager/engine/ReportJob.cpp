#include "engine/ReportJob.h"

#include "audit/AuditEntry.h"
#include "audit/AuditTrail.h"

#include "common/CaptionIndex.h"
#include "common/OperatorInterface.h"
#include "common/TextLines.h"
#include "engine/ReadRequests.h"
#include "engine/SendPath.h"
#include "engine/StationState.h"
#include "files/AtomicFileWriter.h"
#include "files/ChooseFile.h"
#include "files/OpenForWrite.h"
#include "image/EcrListText.h"
#include "reports/ClosingArchive.h"
#include "reports/ReportCashiers.h"
#include "reports/ReportDepartments.h"
#include "reports/ReportPlu.h"
#include "reports/ReportTotals.h"
#include "reports/TenderColumns.h"

#include <ctime>

namespace {

ReportKind KindOf(CommandCode format) {
    switch (format) {
    case Command::FormatPluSales:
        return ReportKind::Plu;
    case Command::FormatDepartments:
        return ReportKind::Departments;
    case Command::FormatCashiers:
        return ReportKind::Cashiers;
    default:
        return ReportKind::Totals;
    }
}

// One register's part of the report, as the archive keeps it: what its own
// reads gave, with the labels the report prints.
EcrFigures FiguresOf(const StationState& state, int ecr, ReportKind kind) {
    const EcrConfigImage& image = state.image;
    const ReportState::Part& part = state.reports.parts[ecr];
    EcrFigures figures;
    figures.Ecr = ecr;
    figures.Name = state.ecrNames[ecr];
    figures.AmountDecimals = image.Model.AmountDecimals;
    switch (kind) {
    case ReportKind::Totals: {
        figures.Totals = part.figures.Totals.value_or(SalesTotals{});
        const int lastTender = std::clamp(image.Model.CurrencyCount, 2, EcrLimits::MaxTenders);
        for (int k = 1; k <= lastTender; ++k) {
            const auto slot = static_cast<std::size_t>(k);
            const bool foreign = image.Tenders[k].ForeignCurrency == 1;
            figures.Tenders.push_back(
                {k, std::string(TrimBlanks(TenderLabel(image, state.captions, k))),
                 foreign ? image.Tenders[k].Decimals : image.Model.AmountDecimals,
                 figures.Totals->TenderCount[slot], figures.Totals->TenderAmount[slot]});
        }
        break;
    }
    case ReportKind::Plu:
        figures.Plus = part.figures.Plus;
        break;
    case ReportKind::Departments:
        figures.Departments = part.figures.Departments;
        break;
    case ReportKind::Cashiers: {
        const int currencies = std::clamp(image.Model.CurrencyCount, 0, EcrLimits::MaxTenders);
        for (int cashier = 1; cashier <= EcrLimits::MaxCashiers; ++cashier) {
            const CashierTotals::Row row =
                WithNegativeAndNet(part.cashiers.Rows[cashier], currencies);
            const auto at = [&row](int slot) { return row[static_cast<std::size_t>(slot)]; };
            figures.Cashiers.push_back(
                {cashier, std::string(TrimBlanks(image.CashierNames[cashier])),
                 at(CashierSlot::Gross), at(CashierSlot::Negative), at(CashierSlot::Net),
                 at(CashierSlot::Loan), at(CashierSlot::Pickup), at(CashierSlot::Cash)});
        }
        break;
    }
    }
    return figures;
}

} // namespace

ReportJob::ReportJob(StationState& state, OperatorInterface& ui, const StationClock& clock,
                     ReadRequests& requests, SendPath& send)
    : state_(state), ui_(ui), clock_(clock), requests_(requests), send_(send) {}

bool ReportJob::IsReportCommand(CommandCode code) {
    return (code >= Command::TotalSalesReport && code <= Command::CashiersReport) ||
           (code >= Command::FormatTotalSales && code <= Command::FormatCashiers) ||
           (code >= Command::ReadTotalSales && code <= Command::ReadCashierSales) ||
           code == Command::TotalsAfterOptions || code == Command::CashiersAfterTenders ||
           code == Command::TotalsAfterTenders;
}

void ReportJob::Execute(CommandCode code) {
    const int tenders = state_.image.Model.CurrencyCount;
    const EcrFlags* chain = &state_.reports.chainEcr;
    switch (code) {
    // A password already typed serves the total sales as it is.
    case Command::TotalSalesReport:
        ChooseTargets(Command::ReadTotalSales, state_.selection.PasswordField().empty());
        break;
    case Command::PluSalesReport:
        ChooseTargets(Command::ReadPluSales, true);
        break;
    case Command::DepartmentsReport:
        ChooseTargets(Command::ReadDepartmentSales, true);
        break;
    case Command::CashiersReport:
        ChooseTargets(Command::ReadCashierSales, true);
        break;
    // The reads of a report go on one request list per register: each
    // register is asked its next record at its ready after the dump before,
    // instead of waiting, read after read, for the slowest register and
    // then for a fresh sign of life.
    case Command::ReadTotalSales:
        state_.image.Totals = SalesTotals{};
        BeginChain();
        for (int ecr = 1; ecr <= EcrCount; ++ecr)
            if (state_.reports.chainEcr[ecr]) state_.ecr[ecr].dailyNetTotal = 0;
        // Their net totals are in the sums as their option blocks come; those
        // of registers that do not give every read go out again at the end.
        state_.reports.netTotalFrom = state_.reports.chainEcr;
        state_.commands.nextCommand = Command::FormatTotalSales;
        Continue(Command::FormatTotalSales, requests_.RequestTotalSalesChain(chain));
        break;
    case Command::ReadPluSales:
        BeginChain();
        state_.commands.nextCommand = Command::FormatPluSales;
        Continue(Command::FormatPluSales, requests_.RequestPlu(chain));
        break;
    case Command::ReadDepartmentSales:
        BeginChain();
        state_.commands.nextCommand = Command::FormatDepartments;
        Continue(Command::FormatDepartments, requests_.RequestDepartments(chain));
        break;
    case Command::ReadCashierSales:
        BeginChain();
        // The tenders first, so that the cashier records are cut to the
        // length the register's currencies give them.
        if (tenders < 1) {
            StartCashierRead();
        } else {
            state_.reports.cashierTotals = std::make_unique<CashierTotals>();
            state_.commands.nextCommand = Command::FormatCashiers;
            Continue(Command::FormatCashiers, requests_.RequestCashierChain(chain));
        }
        break;
    // The chained reads of one read each, as they were before the reads of
    // a report went on one list; nothing queues them now.
    case Command::CashiersAfterTenders:
        KeepRegistersOfLastRead();
        StartCashierRead();
        break;
    case Command::TotalsAfterOptions:
        KeepRegistersOfLastRead();
        // Their net totals are in the sums from now on.
        state_.reports.netTotalFrom = state_.reports.chainEcr;
        if (tenders > 0) {
            state_.commands.nextCommand = Command::TotalsAfterTenders;
            Continue(Command::TotalsAfterTenders, requests_.RequestTenders(chain));
        } else {
            state_.commands.nextCommand = Command::FormatTotalSales;
            Continue(Command::FormatTotalSales, requests_.RequestTotals(chain));
        }
        break;
    case Command::TotalsAfterTenders:
        KeepRegistersOfLastRead();
        state_.commands.nextCommand = Command::FormatTotalSales;
        Continue(Command::FormatTotalSales, requests_.RequestTotals(chain));
        break;
    default:
        Format(code);
        break;
    }
}

// The chain reads the registers chosen that are on line now; the dialog
// stays open while the registers talk, so a register ticked then may have
// fallen silent since.
void ReportJob::BeginChain() {
    ReportState& reports = state_.reports;
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        reports.chainEcr[ecr] = state_.selection.selectedEcr[ecr] && state_.onlineEcr[ecr];
        reports.parts[ecr] = ReportState::Part{};
        reports.parts[ecr].gathering = reports.chainEcr[ecr];
        reports.parts[ecr].salesAtStart = state_.ecr[ecr].salesHeard;
        // A zero of the last report still waiting for its register would
        // come after this read: the figures read would be wiped, and shown
        // by two reports. It is taken back; one already on its way goes.
        if (reports.zeroDeadline[ecr] && send_.FateOf(ecr) == SendPath::Fate::Waiting)
            reports.zeroDeadline[ecr] = clock_.Now();
    }
    reports.netTotalFrom.Fill(false);
    Step();
}

// A register that did not give the read just ended (it went off line
// during it, or between two reads of the chain) is read no further: a
// report holds the figures of every read of a register, or none of them.
void ReportJob::KeepRegistersOfLastRead() {
    EcrFlags& chain = state_.reports.chainEcr;
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        chain[ecr] = chain[ecr] && state_.readCompleted[ecr];
}

// The options read adds each register's net total as it comes; those of the
// registers that did not give the totals read afterwards go out again.
void ReportJob::TakeOutNetTotalsNotRead() {
    const ReportState& reports = state_.reports;
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        if (reports.netTotalFrom[ecr] && !reports.chainEcr[ecr])
            state_.image.Totals.NetTotal -= state_.ecr[ecr].dailyNetTotal;
}

void ReportJob::NameNotRead(const EcrFlags& notRead) {
    ReportState& reports = state_.reports;
    reports.notRead = notRead;
    if (!Any(notRead)) return;
    const std::string text =
        "Not read" + EcrListText(state_.captions.Caption(CaptionIndex::EcrList), notRead);
    state_.monitor.SetLine(MonitorLine::TransferStatus, text);
    ui_.ShowInfo(text);
}

void ReportJob::ChooseTargets(CommandCode next, bool askPassword) {
    state_.commands.nextCommand = next;
    state_.selection.ShowWriteSelection(askPassword, false, state_.onlineEcr);
}

// A link of the chain that found no register to read ends the chain here:
// its next step must not wait for the end of some later, unrelated read.
void ReportJob::Continue(CommandCode next, bool started) {
    if (started) return;
    if (state_.commands.nextCommand == next) state_.commands.nextCommand = 0;
    state_.reports.cashierTotals.reset();
    StopGathering();
    state_.menus.SetTransferMenus(false);
    // No report comes of it: every register chosen went unread.
    NameNotRead(state_.selection.selectedEcr);
}

void ReportJob::StartCashierRead() {
    state_.reports.cashierTotals = std::make_unique<CashierTotals>();
    // The cashier read asks for the report's variant of the record when it
    // sees the formatting step waiting.
    state_.commands.nextCommand = Command::FormatCashiers;
    Continue(Command::FormatCashiers, requests_.RequestCashiers(&state_.reports.chainEcr));
}

void ReportJob::DropChain() {
    state_.reports.cashierTotals.reset();
    StopGathering();
}

void ReportJob::StopGathering() {
    for (ReportState::Part& part : state_.reports.parts)
        part = ReportState::Part{};
}

// Every report made goes into the archive as it was read; the text kept is
// the report's text file, the form a closing is reprinted in.
void ReportJob::ArchiveReport(CommandCode format, const EcrFlags& read) {
    ReportState& reports = state_.reports;
    reports.archived.reset();
    reports.archiveProblem.clear();
    reports.closings.clear();
    pending_.reset();
    if (!archive_ || !reports.current) {
        StopGathering();
        return;
    }
    ArchivedReport archived;
    archived.Kind = KindOf(format);
    archived.Time = std::time(nullptr);
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        if (read[ecr]) archived.Registers.push_back(FiguresOf(state_, ecr, archived.Kind));
    archived.Text = ReportFileBytes(*reports.current, ReportFileForm::Text);
    StopGathering();
    pending_ = std::move(archived);
    KeepPendingReport();
}

bool ReportJob::KeepPendingReport() {
    ReportState& reports = state_.reports;
    if (reports.archived || !archive_) return true;
    if (!pending_) return false;
    auto kept = archive_->KeepReport(*pending_);
    if (auto* error = std::get_if<FileError>(&kept)) {
        reports.archiveProblem = error->Describe();
        state_.monitor.SetLine(MonitorLine::TransferStatus,
                               "Not in the sales history: " + reports.archiveProblem);
        ++reports.revision;
        return false;
    }
    reports.archived = std::get<int64_t>(kept);
    reports.archiveProblem.clear();
    pending_.reset();
    return true;
}

void ReportJob::Format(CommandCode code) {
    if (code < Command::FormatTotalSales || code > Command::FormatCashiers) return;
    KeepRegistersOfLastRead();
    if (code == Command::FormatTotalSales) TakeOutNetTotalsNotRead();
    // The report names, and Zeroize addresses, the registers whose figures
    // it holds.
    const EcrFlags& read = state_.reports.chainEcr;
    const ReportSources sources{state_.image, state_.captions, read, state_.ecrNames, clock_};
    Report report;
    switch (code) {
    case Command::FormatTotalSales:
        report = ReportTotals(sources);
        break;
    case Command::FormatPluSales:
        report = ReportPlu(sources);
        break;
    case Command::FormatDepartments:
        report = ReportDepartments(sources);
        break;
    case Command::FormatCashiers: {
        // A cashier read that was never started leaves no buffer: all zero.
        const CashierTotals none;
        report = ReportCashiers(
            sources, state_.reports.cashierTotals ? *state_.reports.cashierTotals : none);
        state_.reports.cashierTotals.reset();
        break;
    }
    default:
        return;
    }
    ReportState& reports = state_.reports;
    reports.reportEcr = report.Registers;
    // Marked when the chain began, they belong to this report from now on:
    // a report saved before keeps its own until this one replaces it.
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        reports.salesAtRead[ecr] = reports.parts[ecr].salesAtStart;
    reports.current = std::move(report);
    reports.saveEnabled = true;
    reports.zeroEnabled = false;
    ArchiveReport(code, read);
    ++reports.revision;
    ++reports.raiseRequests;
    EcrFlags notRead;
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        notRead[ecr] = state_.selection.selectedEcr[ecr] && !read[ecr];
    NameNotRead(notRead);
}

std::optional<ReportSaveChoice> ReportJob::ChooseReportFile() {
    struct Entry {
        const char* pattern;
        ReportFileForm form;
    };
    static constexpr Entry Entries[] = {{"*.txt", ReportFileForm::Text},
                                        {"*.csv", ReportFileForm::Csv},
                                        {"*.pdf", ReportFileForm::Pdf}};
    FileDialogRequest request;
    request.Mode = FileDialogMode::Save;
    request.Filter = state_.captions.Caption(CaptionIndex::TextFile) +
                     " (*.txt)|*.txt|CSV (*.csv)|*.csv|PDF (*.pdf)|*.pdf";
    request.InitialDir = state_.defaults.reportDir;
    const FileDialogAnswer answer = ui_.ChooseFile(request);
    if (answer.Cancelled || answer.Name.empty()) return std::nullopt;
    const Entry& entry =
        Entries[answer.SelectedFilter >= 0 && answer.SelectedFilter < 3 ? answer.SelectedFilter
                                                                        : 0];
    ReportSaveChoice choice{answer.Name, entry.form};
    const std::string baseName = choice.path.substr(DirectoryOf(choice.path).size());
    if (const auto form = ReportFormForName(baseName))
        choice.form = *form;
    else if (baseName.find('.') == std::string::npos)
        choice.path += std::string(entry.pattern).substr(1);
    if (!ConfirmOverwrite(choice.path, ui_)) return std::nullopt;
    return choice;
}

void ReportJob::SaveReportAsked(const PdfMaker& makePdf) {
    if (!state_.reports.saveEnabled || !state_.reports.current) return;
    const auto choice = ChooseReportFile();
    if (!choice) return;
    const Report& report = *state_.reports.current;
    std::string bytes;
    if (choice->form != ReportFileForm::Pdf)
        bytes = ReportFileBytes(report, choice->form);
    else if (makePdf)
        bytes = makePdf(report);
    if (bytes.empty() && choice->form == ReportFileForm::Pdf) {
        ui_.ShowInfo(FileError{choice->path, 0, "The PDF could not be made", false}.Describe());
        return;
    }
    if (auto error = SaveReport(choice->path, bytes))
        ui_.ShowInfo(error->Describe());
    else if (!state_.reports.zeroEnabled)
        ui_.ShowInfo(ZeroizeRefusal());
}

std::string ReportJob::ZeroizeRefusal() const {
    return "The report is saved, but the sales history did not take it, so Zeroize stays off: " +
           state_.reports.archiveProblem;
}

std::optional<FileError> ReportJob::SaveReport(const std::string& path, std::string_view bytes) {
    ReportState& reports = state_.reports;
    if (!reports.current) return FileError{path, 0, "There is no report to save", false};
    if (auto error = WriteFileWhole(path, bytes)) return error;
    state_.defaults.reportDir = DirectoryOf(path);
    reports.savedPath = path;
    reports.saveEnabled = false;
    // A register zeroed over a report the archive does not hold would leave
    // a gap in its closings: Zeroize waits for the archive, and a Save
    // again tries it again.
    reports.zeroEnabled = KeepPendingReport();
    if (!reports.zeroEnabled) reports.saveEnabled = true;
    ++reports.revision;
    return std::nullopt;
}

void ReportJob::ZeroRegisters() {
    ReportState& reports = state_.reports;
    if (!reports.current) return;
    if (!reports.zeroEnabled) {
        // Refused because the history did not take the report: on record.
        if (!reports.archiveProblem.empty())
            Audit::Record(AuditAction::Zero, Audit::EcrList(reports.reportEcr),
                          reports.current->Title + ", saved to " + reports.savedPath +
                              "; not zeroed: the sales history did not take the report: " +
                              reports.archiveProblem);
        return;
    }
    // A zero message would reach a register between two lines of a
    // programming section: its K ends the section, whose rest is then never
    // stored while the run counts the register as programmed. Zeroize stays
    // on for when the run has ended.
    if (state_.progActive) {
        ui_.ShowInfo("Not zeroed yet: the registers are being programmed. Zeroize again once "
                     "the programming has ended.");
        return;
    }
    // A register read now, for a report that will take this one's place,
    // and zeroed after would show its figures in both: the new report's
    // closing would hold them again.
    if (state_.dumpActive) {
        ui_.ShowInfo("Not zeroed yet: the registers are being read. Zeroize again once the "
                     "reading has ended, or save the new report and zero with it.");
        return;
    }
    const std::string message = ZeroMessage(*reports.current);
    if (!KeepClosing(message)) return;
    reports.zeroMessage = message;
    reports.current->ZeroCommand.clear();
    reports.zeroed.Fill(false);
    reports.notZeroed.Fill(false);
    reports.soldSinceRead.Fill(false);
    const StationClock::TimePoint deadline = clock_.Now() + ZeroWithdrawAfter;
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        if (!reports.reportEcr[ecr]) continue;
        reports.reportEcr[ecr] = false;
        // A report with nothing to zero (no cashier had any activity).
        if (reports.zeroMessage.empty()) continue;
        // Kept for later, the message would zero the register whenever it
        // next speaks, over sales no report has shown.
        if (!state_.onlineEcr[ecr]) {
            reports.notZeroed[ecr] = true;
            Audit::Record(AuditAction::Zero, std::to_string(ecr),
                          reports.current->Title + ", saved to " + reports.savedPath +
                              "; not zeroed: off line");
            continue;
        }
        if (SoldSinceRead(ecr)) {
            reports.notZeroed[ecr] = true;
            reports.soldSinceRead[ecr] = true;
            Audit::Record(AuditAction::Zero, std::to_string(ecr),
                          reports.current->Title + ", saved to " + reports.savedPath +
                              "; not zeroed: it sold since the report read it");
            continue;
        }
        send_.Hand(ecr, reports.zeroMessage);
        reports.zeroDeadline[ecr] = deadline;
    }
    reports.zeroEnabled = false;
    reports.saveEnabled = false;
    ++reports.revision;
    if (!reports.ZeroInFlight()) SettleZeroing();
}

// The closing goes into the archive before any register is sent its zero
// message, as due for the registers that are sent it (those on line now);
// each gets its closing and number once it has taken the whole message.
bool ReportJob::KeepClosing(const std::string& zeroMessage) {
    ReportState& reports = state_.reports;
    reports.closings.clear();
    closingDue_.Fill(false);
    if (!archive_ || !reports.archived || zeroMessage.empty()) return true;
    std::vector<int> registers;
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        if (reports.reportEcr[ecr] && state_.onlineEcr[ecr] && !SoldSinceRead(ecr))
            registers.push_back(ecr);
    if (registers.empty()) return true;
    if (auto error = archive_->KeepClosingDue(*reports.archived, registers)) {
        reports.archiveProblem = error->Describe();
        ++reports.revision;
        Audit::Record(AuditAction::Zero, Audit::EcrList(reports.reportEcr),
                      (reports.current ? reports.current->Title + ", saved to " : std::string()) +
                          reports.savedPath +
                          "; not zeroed: the sales history did not take the closing: " +
                          reports.archiveProblem);
        ui_.ShowInfo("Not zeroed: the sales history did not take the closing: " +
                     reports.archiveProblem);
        return false;
    }
    for (int ecr : registers)
        closingDue_[ecr] = true;
    return true;
}

// The register has taken its zero: its closing is numbered. Zeroed it is
// whatever the archive says; a number it could not give is told, and the
// closing due stays in the archive as the trace of it.
void ReportJob::NumberClosing(int ecr) {
    ReportState& reports = state_.reports;
    if (!closingDue_[ecr] || !archive_ || !reports.archived) return;
    closingDue_[ecr] = false;
    auto kept = archive_->KeepZeroed(*reports.archived, ecr);
    if (auto* error = std::get_if<FileError>(&kept)) {
        reports.archiveProblem = error->Describe();
        Audit::Record(AuditAction::Zero, std::to_string(ecr),
                      "zeroed, but the sales history did not number its closing: " +
                          reports.archiveProblem);
        ui_.ShowInfo("Register " + std::to_string(ecr) +
                     " is zeroed, but the sales history did not number its closing: " +
                     reports.archiveProblem);
        return;
    }
    reports.closings.push_back({ecr, std::get<int64_t>(kept)});
}

void ReportJob::Step() {
    ReportState& reports = state_.reports;
    if (!reports.ZeroInFlight()) return;
    const StationClock::TimePoint now = clock_.Now();
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        auto& deadline = reports.zeroDeadline[ecr];
        if (!deadline) continue;
        SendPath::Fate fate = send_.FateOf(ecr);
        if (fate == SendPath::Fate::Waiting || fate == SendPath::Fate::OnItsWay) {
            // Keys while the zero still waits: a sale it would carry off
            // unreported, unless it is taken back now. Once its lines are
            // out, the register may be carrying it out already.
            const bool sold = fate == SendPath::Fate::Waiting && SoldSinceRead(ecr);
            if (!sold && now < *deadline && state_.onlineEcr[ecr]) continue;
            // The register stopped asking for it: switched off, or busy with
            // something else. Left in the queue, the rest of the message
            // would zero it whenever it next asks, over sales no report holds.
            fate = send_.Withdraw(ecr);
        }
        const std::string title = reports.current ? reports.current->Title : std::string();
        if (fate == SendPath::Fate::Taken) {
            reports.zeroed[ecr] = true;
            // The zero's entry first: numbering the closing marks the log's
            // newest entry in the history, and that must be this one, so
            // that a log cut back to before it does not verify.
            Audit::Record(AuditAction::Zero, std::to_string(ecr),
                          title + ", saved to " + reports.savedPath);
            NumberClosing(ecr);
        } else {
            reports.notZeroed[ecr] = true;
            // Taken back for a sale, or its sale's reply took the zero's place.
            const bool sold = SoldSinceRead(ecr);
            reports.soldSinceRead[ecr] = sold;
            if (closingDue_[ecr] && archive_ && reports.archived) {
                closingDue_[ecr] = false;
                archive_->KeepWithdrawn(*reports.archived, ecr);
            }
            Audit::Record(
                AuditAction::Zero, std::to_string(ecr),
                title + ", saved to " + reports.savedPath +
                    (sold ? "; not zeroed: it sold since the report read it" : "; not zeroed"));
        }
        deadline.reset();
        ++reports.revision;
    }
    if (!reports.ZeroInFlight()) SettleZeroing();
}

void ReportJob::SettleZeroing() {
    ReportState& reports = state_.reports;
    reports.zeroMessage.clear();
    closingDue_.Fill(false);
    if (!reports.closings.empty()) ++reports.closingsKept;
    if (!Any(reports.notZeroed)) return;
    const std::string& ecrList = state_.captions.Caption(CaptionIndex::EcrList);
    std::string text = "Not zeroed" + EcrListText(ecrList, reports.notZeroed);
    if (Any(reports.soldSinceRead))
        text += "\nSold since the report read it" + EcrListText(ecrList, reports.soldSinceRead) +
                "\nMake the report again to zero it.";
    ui_.ShowInfo(text);
}

bool ReportJob::SoldSinceRead(int ecr) const {
    return state_.ecr[ecr].salesHeard != state_.reports.salesAtRead[ecr];
}
