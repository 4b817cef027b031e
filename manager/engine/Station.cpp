#include "engine/Station.h"

#include "files/ChooseFile.h"

#include "audit/AuditTrail.h"
#include "common/CaptionIndex.h"
#include "common/OperatorInterface.h"
#include "common/StationClock.h"
#include "common/StationPresence.h"
#include "engine/CommandDispatcher.h"
#include "engine/Conversation.h"
#include "engine/EcrLink.h"
#include "engine/PortLinks.h"
#include "engine/ReadJob.h"
#include "engine/ReadRequests.h"
#include "engine/ReaderPhase.h"
#include "engine/Received.h"
#include "engine/SaleJob.h"
#include "engine/SendPath.h"
#include "engine/programming/ProgrammingJob.h"
#include "files/ConfigFileCommands.h"
#include "files/LoadCaptions.h"
#include "image/EcrListText.h"

#include "image/LoadCharacterTable.h"
#include <algorithm>
#include <filesystem>
#include <string_view>
#include <utility>

namespace {
constexpr const char* PortsFile = "Ports.txt";
constexpr const char* CaptionsFile = "Captions.txt";
constexpr const char* CharacterFile = "ecrprog.chr";
constexpr const char* ReceiptCopyFile = "Scontrino.txt";
} // namespace

Station::Station(std::string dataDir, std::string programDir, OperatorInterface& ui, EcrLink& link,
                 StationClock& clock)
    : ui_(ui), link_(link), clock_(clock) {
    state_.dataDir = std::move(dataDir);
    state_.programDir = std::move(programDir);
    presence_ = std::make_unique<StationPresence>(state_.dataDir);
    state_.defaults = StartupDefaults::ForProgramDirectory(state_.dataDir);
    portLinks_ = std::make_unique<PortLinks>(state_, link_, clock_);
    requests_ = std::make_unique<ReadRequests>(state_);
    readJob_ = std::make_unique<ReadJob>(state_, *requests_);
    sendPath_ = std::make_unique<SendPath>(state_, link_);
    saleJob_ = std::make_unique<SaleJob>(state_, *sendPath_);
    conversation_ = std::make_unique<Conversation>(state_, link_, clock_, *portLinks_, *sendPath_);
    files_ =
        std::make_unique<ConfigFileCommands>(state_.image, state_.defaults, state_.captions, ui_);
    // A register that stops asking for its programming lines fails the way
    // a refusing one does. Only registers of the run are dropped, never one
    // in a read, so no read job needs to hear of it.
    programming_ = std::make_unique<ProgrammingJob>(
        state_, ui_, clock_, *requests_, [this](int ecr) { conversation_->FailTransfer(ecr); });
    reports_ = std::make_unique<ReportJob>(state_, ui_, clock_, *requests_, *sendPath_);
    dispatcher_ = std::make_unique<CommandDispatcher>(CommandDispatcher::Parts{
        state_, ui_, *requests_, *programming_, *files_, *reports_, [this] { SelectBaudRates(); }});
}

namespace {

// A register prints an item's line as it carries out the reply that named
// the article: the line (after its leader letter) starts with the reply's
// quoted description.
bool PrintsTheArticleOf(const std::string& reply, const std::string& line) {
    const std::size_t open = reply.find('"');
    const std::size_t close = open == std::string::npos ? open : reply.find('"', open + 1);
    if (close == std::string::npos || line.size() < 2) return false;
    std::string_view description(reply.data() + open + 1, close - open - 1);
    while (!description.empty() && description.back() == ' ')
        description.remove_suffix(1);
    const std::string_view printed = std::string_view(line).substr(1);
    const std::size_t compared = std::min(description.size(), printed.size());
    return compared > 0 && printed.substr(0, compared) == description.substr(0, compared);
}

} // namespace

Station::~Station() = default;

void Station::TellProblem(const std::string& problem) {
    if (!problem.empty()) ui_.ShowInfo(problem);
}

void Station::Start() {
    // The captions come first, so that the link status and the image's
    // default names already speak the operator's language.
    LoadCaptions(state_.captions, state_.ShippedFile(CaptionsFile));
    CommunicationStartUp();
    if (auto problem = ReadDefaults(state_.defaults, state_.image)) TellProblem(*problem);
    state_.dateTimeText = clock_.DateTimeText();
}

void Station::CommunicationStartUp() {
    for (EcrContext& context : state_.ecr)
        context.Reset();
    state_.dumpActive = false;
    state_.progActive = false;
    state_.menus.SetTransferMenus(false);
    state_.currentEcr = 0;
    state_.commands.nextCommand = 0;

    CharacterTableLoad characters = LoadCharacterTable(state_.ShippedFile(CharacterFile));
    state_.characters = characters.Table;
    state_.characterTableProblem = characters.Problem;

    state_.ports.Load(state_.DataFile(PortsFile));
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        state_.SetOnline(ecr, false);
    portLinks_->SetSerial();
    state_.reopenLinks = true;

    ResetImage(state_.image, state_.captions);
    state_.image.Model = EcrModel{};
    state_.modelFromEcr = 0;
    state_.readAfterTypeRead = 0;
    state_.requestList.Clear();
    state_.selection.ResetForStartUp();
    state_.verifyDone = false;
    ++state_.imageRevision;
    TellProblem(state_.characterTableProblem);
}

bool Station::ConfirmQuit() {
    EcrConfigImage& image = state_.image;
    if ((image.Modified || image.StockPresent) &&
        ui_.AskYesNo(state_.captions.Caption(CaptionIndex::ModifiedNotSaved)))
        files_->SaveConfigFile();
    if (!ui_.AskYesNo(state_.captions.Caption(CaptionIndex::ReallyQuit))) return false;
    portLinks_->CloseAll();
    if (auto error = WriteDefaults(state_.defaults, state_.image)) ui_.ShowInfo(error->Describe());
    return true;
}

void Station::PollStep() {
    // Entries a reader of the log kept waiting, in order, never holding
    // up the loop.
    Audit::WriteQueued();
    Received heard = conversation_->ReceiveStep();
    Route(heard);
    // Rows booked without waiting for the disk are synced in the pauses.
    if (state_.articles) state_.articles->FlushIfQuiet(clock_.Now());
}

// Every kind of message goes to the jobs from here. The sale hears first:
// a sale answered before is booked ahead of anything sent to the register,
// and what the register refused is taken back before a job moves on.
void Station::Route(Received& heard) {
    const int ecr = heard.ecr;
    // The bookings made before this message, and whether the station goes
    // on talking to the register in this turn.
    const bool known = ecr >= 1 && ecr <= EcrCount;
    const uint64_t bookingsBefore = known ? state_.ecr[ecr].sale.bookingsMade : 0;
    const uint64_t sentBefore = known ? state_.ecr[ecr].messagesSent : 0;
    // (Keys fed back at a ready turn it into keys on the way.)
    const bool ready = heard.kind == Received::Kind::Ready;
    switch (heard.kind) {
    case Received::Kind::Ready: {
        // Off line too, the ready says it heard what it was told before it
        // fell quiet; it is asked to sign on once nothing of a sale's reply
        // can still be refused.
        SaleContext& sale = state_.ecr[ecr].sale;
        const bool booking = sale.salePending;
        // The ready after a reply that booked (a sale booked now, a repeat
        // or a void booked as they were answered).
        const bool afterReply = booking || std::exchange(sale.replyOut, false);
        const bool afterAnyReply = std::exchange(sale.anyReplyOut, false);
        saleJob_->Heard(ecr);
        // Unless something goes to the register in this turn (which resets
        // it), the link answers this ready with a lone CR.
        saleJob_->MessageClosed(ecr);
        // Off line, the question to sign on waits for that lone CR too: the
        // register answers it with "E" when it is refusing the reply.
        if (!heard.onLine && !afterReply) {
            conversation_->AskToSignOn();
            break;
        }
        // The ready after a sale's reply is answered with the lone CR alone:
        // the register carries its message out, or refuses it with "E", only
        // once it knows the message is whole, and that refusal must not be
        // taken for its answer to something that went with it (a job's
        // record, a chain's closing "K", the next article). What waits goes
        // at its next ready.
        if (afterReply) break;
        // With a linked article to sell next, or keys held behind a chain now
        // sold, and nothing else to say, those keys are played back to the
        // sale as if the register had typed them.
        const bool nothingToSay = conversation_->HasNothingToSay(ecr);
        std::optional<std::string> keys;
        if (nothingToSay) keys = saleJob_->KeysDue(ecr, booking);
        const EcrContext& context = state_.ecr[ecr];
        const bool jobWaits = !nothingToSay || context.requestsSent < context.requestsTotal;
        if (keys) conversation_->Feed(heard, std::move(*keys));
        // Nor may a job's message (a record, a data request) go with the
        // ready after a reply that booked nothing: the register's late "E"
        // or "G" for the reply would be taken for its answer to the job's.
        else if (!(afterAnyReply && jobWaits))
            conversation_->Ready();
        break;
    }
    case Received::Kind::Keys:
        state_.ecr[ecr].keysAfterMessage = state_.ecr[ecr].messagesSent;
        ++state_.ecr[ecr].salesHeard;
        saleJob_->Heard(ecr);
        break;
    case Received::Kind::ReceiptLine: {
        // Not counted as a sale since the report: a register sends the lines
        // it printed while no station listened once one does, in the middle
        // of the report's reads; the keys of what it sold are what count.
        saleJob_->Heard(ecr);
        // The item printed: whatever the register answers next (a refusal
        // of keys sent back to it, of a job's line) is not about this one.
        if (PrintsTheArticleOf(state_.ecr[ecr].lastReply, heard.bytes)) saleJob_->Carried(ecr);
        break;
    }
    default:
        break;
    }
    const uint64_t bookingsBeforeReply = known ? state_.ecr[ecr].sale.bookingsMade : 0;
    if (heard.refused) {
        // A refusal answers the last thing the register heard: its own keys
        // (which the station may have answered), or the last message. One
        // of a job's (a data request, the question to sign on) came after
        // the register had heard its sale's message whole: it took that.
        const EcrContext& context = state_.ecr[ecr];
        if (known && context.messagesSent != context.lastSaleMessage &&
            context.messagesSent != context.keysAfterMessage)
            saleJob_->Carried(ecr);
        saleJob_->Refused(ecr);
    }
    if (saleJob_->Step(heard)) {
        conversation_->SendOutMsg();
        // A repeat or a void is booked as it is answered.
        SaleContext& sale = state_.ecr[ecr].sale;
        sale.replyOut = sale.bookingsMade != bookingsBeforeReply;
        // Booking or not (an unknown code's keys sent back), the register
        // may still refuse the reply once it is whole.
        sale.anyReplyOut = true;
    }
    readJob_->Step(heard);
    programming_->Step();
    reports_->Step();
    // A register that answered with its ready and was given more lines took
    // what came before them; what was booked at this very ready stays open
    // until the register shows it carried out its own message.
    if (known && ready && state_.ecr[ecr].messagesSent != sentBefore)
        saleJob_->Continued(ecr, bookingsBefore);
}

void Station::DispatchCommand() {
    dispatcher_->DispatchCommand();
}

void Station::FastLoop() {
    PollStep();
    DispatchCommand();
}

void Station::AppIdle() {
    FastLoop();
    state_.heartbeat = !state_.heartbeat;
}

void Station::ShowTime() {
    state_.dateTimeText = clock_.DateTimeText();
    ++state_.onlineRevision;
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        EcrContext& context = state_.ecr[ecr];
        if (context.transferState != ReaderPhase::Idle || context.onlineCountdown < 1) continue;
        --context.onlineCountdown;
        // Asks for the register's lone CR, the sign of life it sends when idle.
        // A message already waiting asks for it just as well, and must not
        // be lost to the question.
        if (context.onlineCountdown == 2 && context.outMsg.empty()) context.outMsg = "!";
        if (context.onlineCountdown == 0) {
            state_.SetOnline(ecr, false);
            state_.verifyDone = false;
        }
    }
    state_.monitor.SetLine(
        MonitorLine::OnlineEcrs,
        EcrListText(state_.captions.Caption(CaptionIndex::EcrList), state_.onlineEcr));
    std::string buffers = "Buffer for ECRs: ";
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        buffers +=
            "  " + std::to_string(ecr) + ": " + std::to_string(state_.ecr[ecr].requestsTotal);
    state_.monitor.SetLine(MonitorLine::Buffers, buffers);
}

std::chrono::milliseconds Station::PollInterval() const {
    constexpr std::chrono::milliseconds Busy{5};
    constexpr std::chrono::milliseconds Quiet{100};
    // A programming run sends thousands of short lines, each only after the
    // station has seen the register's ready: the turn of the loop is a good
    // part of every line's time there.
    constexpr std::chrono::milliseconds Programming{1};
    if (state_.progActive) return Programming;
    // A zero message in the link's queue goes a line per turn of the register.
    if (state_.dumpActive || state_.handshake.active || state_.commands.HasPending() ||
        state_.reports.ZeroInFlight())
        return Busy;
    // A register in a conversation answers within milliseconds; one that
    // only says it is alive does so once a second. Stay quick just long
    // enough for the first, so that the second does not keep the station
    // awake.
    constexpr std::chrono::milliseconds Conversing{200};
    if (clock_.Now() - state_.lastMessageAt < Conversing) return Busy;
    // "!" only waits for the register's next sign of life, seconds away.
    for (const EcrContext& context : state_.ecr)
        if ((!context.outMsg.empty() && context.outMsg != "!") ||
            context.requestsSent < context.requestsTotal || context.sale.salePending ||
            context.sale.chainNext || !context.sale.heldKeys.empty())
            return Busy;
    return Quiet;
}

void Station::QueueCommand(CommandCode code) {
    state_.commands.QueueCommand(code);
}

void Station::SetNextCommand() {
    state_.commands.SetNextCommand();
}

void Station::ResetNextCommand() {
    state_.commands.ResetNextCommand();
}

void Station::ChooseTargetsForRead(CommandCode code) {
    state_.commands.nextCommand = code;
    state_.selection.ShowReadSelection(state_.onlineEcr);
}

void Station::ChooseTargetsForWrite(CommandCode code) {
    programming_->ChooseTargetsForWrite(code);
}

void Station::SendPlu(int plu) {
    programming_->SendPlu(plu);
}

void Station::ConfirmSelection() {
    const bool chosen = state_.selection.Confirm();
    state_.commands.SetNextCommand();
    if (chosen) state_.menus.SetTransferMenus(true);
}

std::optional<std::string> Station::StartRead(CommandCode code, int ecr) {
    ChooseTargetsForRead(code);
    state_.selection.SetTicked(ecr, true);
    ConfirmSelection();
    if (state_.selection.firstSelectedEcr != ecr) {
        CancelSelection();
        return "ECR " + std::to_string(ecr) + " cannot be chosen";
    }
    // Dispatched at once: a type read that another register's sign-on
    // started in a further poll step would have the read refused.
    DispatchCommand();
    if (state_.dumpActive && IsReadPhase(state_.ecr[ecr].transferState)) return std::nullopt;
    return "The read did not start on ECR " + std::to_string(ecr);
}

std::optional<std::string> Station::StartReport(CommandCode code, const EcrFlags& registers,
                                                const std::string& password) {
    QueueCommand(code);
    DispatchCommand();
    TargetSelection& selection = state_.selection;
    if (!selection.Visible()) return "The report did not start";
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        selection.SetTicked(ecr, registers[ecr]);
    if (selection.PasswordShown()) selection.EnterPassword(password);
    ConfirmSelection();
    // Its first read dispatched at once, before another register's sign-on
    // could start a type read in a further poll step.
    DispatchCommand();
    if (state_.dumpActive) return std::nullopt;
    return "The report did not start";
}

std::optional<std::string>
Station::StartProgramming(CommandCode code, const EcrFlags& registers, const std::string& password,
                          const std::optional<std::string>& serviceCode) {
    ChooseTargetsForWrite(code);
    TargetSelection& selection = state_.selection;
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        selection.SetTicked(ecr, registers[ecr]);
    selection.EnterPassword(password);
    if (selection.ServiceCodeShown() && serviceCode) selection.EnterService(*serviceCode);
    ConfirmSelection();
    // Dispatched at once, before another register's sign-on could start a
    // type read in a further poll step.
    DispatchCommand();
    if (Busy()) return std::nullopt;
    return "The programming did not start";
}

bool Station::Busy() const {
    return state_.dumpActive || state_.progActive || !state_.requestList.Empty() ||
           programming_->run().wait != ProgrammingRun::Wait::None;
}

void Station::AbortTransfer() {
    dispatcher_->Abort(false);
}

void Station::CancelSelection() {
    state_.selection.Cancel();
    state_.commands.ResetNextCommand();
}

std::optional<FileError> Station::SaveDefaults() {
    auto error = WriteDefaults(state_.defaults, state_.image);
    if (error) ui_.ShowInfo(error->Describe());
    return error;
}

void Station::ShowInfo(const std::string& text) {
    ui_.ShowInfo(text);
}

void Station::SetTransferMenus(bool busy) {
    state_.menus.SetTransferMenus(busy);
}

std::optional<FileError> Station::LoadConfigFile(const std::string& path) {
    auto error = files_->LoadConfigFile(path);
    if (!error) ++state_.imageRevision;
    return error;
}

std::optional<FileError> Station::SaveConfigFile(const std::string& path) {
    auto error = files_->SaveConfigFile(path);
    if (DataFileWritten(error, path)) ++state_.imageRevision;
    return error;
}

void Station::SelectBaudRates() {
    PortsForm& form = state_.portsForm;
    if (!form.visible) {
        for (int ecr = 1; ecr <= EcrCount; ++ecr) {
            const auto at = static_cast<std::size_t>(ecr);
            form.portText[at] = state_.ports.portNames[at];
            form.baudIndex[at] = PortsConfig::BaudIndex(state_.ports.baudRates[at]);
        }
        form.visible = true;
    }
    ++form.raiseRequests;
    ++state_.portsRevision;
}

void Station::SavePorts() {
    PortsForm& form = state_.portsForm;
    PortsConfig taken;
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        const auto at = static_cast<std::size_t>(ecr);
        taken.portNames[at] = form.portText[at];
        taken.baudRates[at] = PortsConfig::BaudForIndex(form.baudIndex[at]);
    }
    form.visible = false;
    ++state_.portsRevision;
    // Settings that could not be kept are not put to use either.
    if (taken.Save(state_.DataFile(PortsFile))) return;
    state_.ports = taken;
    portLinks_->SetSerial();
}

void Station::SetLogRxTx(bool on) {
    state_.byteLog.SetEnabled(on);
}

void Station::SetSaveReceipts(bool on) {
    state_.receipts.SetSaveReceipts(on, state_.DataFile(ReceiptCopyFile));
}

StationChanges Station::Changes() const {
    StationChanges changes;
    changes.monitor = state_.monitor.Revision();
    changes.byteLog = state_.byteLog.Revision();
    changes.receipts = state_.receipts.Revision();
    changes.progress = state_.progress.Revision();
    changes.menus = state_.menus.Revision();
    changes.online = state_.onlineRevision;
    changes.selection = state_.selection.Revision();
    changes.ports = state_.portsRevision;
    changes.image = state_.imageRevision;
    changes.reports = state_.reports.revision;
    changes.articles = state_.articlesRevision;
    return changes;
}

namespace {

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

} // namespace

// The table open stays open until the new one has opened: a wrong file
// chosen does not leave the registers without their articles. The same file
// again is closed first, since the table's own lock would refuse it.
std::optional<FileError> Station::OpenArticles(const std::string& path,
                                               const std::string& journalPath) {
    if (state_.articles && SameFile(state_.articles->Path(), path)) CloseArticles();
    auto opened = ArticleTable::Open(path, {journalPath, {}, articleDisk_});
    if (auto* error = std::get_if<FileError>(&opened)) {
        state_.monitor.SetLine(MonitorLine::NewSkuStatus, error->Describe());
        return *error;
    }
    CloseArticles();
    state_.articles = std::get<std::unique_ptr<ArticleTable>>(std::move(opened));
    ++state_.articlesRevision;
    // A repair made at the opening is the first thing the operator hears.
    saleJob_->CollectNotices();
    return std::nullopt;
}

// An empty caption for the article tab switches the article feature off;
// without a table named the registers sell every code as their own PLU.
void Station::OpenStartupArticles() {
    const std::string path = state_.defaults.ArticleTablePath();
    if (path.empty() || state_.captions.Caption(CaptionIndex::ArticlesTab).empty()) return;
    if (auto error = OpenArticles(path)) TellProblem(error->Describe());
}

void Station::CloseArticles() {
    // A sale answered from this table and not yet booked is booked on it
    // now: the register was answered and sells the article. Nothing else of
    // the registers' sales goes over to another table's rows: a chain still
    // to be sold ends, and what was booked can no longer be refused.
    saleJob_->BookAllPending();
    for (EcrContext& context : state_.ecr) {
        // Keys held behind a chain are the operator's, not this table's:
        // they are answered from the table open when their turn comes.
        std::deque<std::string> held = std::move(context.sale.heldKeys);
        const bool itemOfThisTable = context.sale.itemShown || context.sale.chainPartLast;
        context.sale = SaleContext{};
        context.sale.heldKeys = std::move(held);
        // The register's last item is booked on this table: its void key
        // must not take it back there with nothing left here to book.
        context.sale.chainPartLast = itemOfThisTable;
    }
    if (!state_.articles) return;
    // Sales the disk has not taken yet are kept for the next opening, and
    // the operator hears of each before the table goes.
    state_.articles->KeepPendingSales();
    saleJob_->CollectNotices();
    if (articlesClosing_) articlesClosing_();
    ++state_.articlesRevision;
    state_.articles.reset();
}

bool Station::LoadDatabase() {
    StartupDefaults& defaults = state_.defaults;
    const std::string path =
        ChooseFile(ui_, state_.captions, defaults.articleDir, defaults.articleTable, "*.dbf", "o");
    if (path.empty()) return false;
    if (auto error = OpenArticles(path)) {
        ui_.ShowInfo(error->Describe());
        return false;
    }
    defaults.articleDir = DirectoryOf(path);
    defaults.articleTable = path.substr(defaults.articleDir.size());
    SaveDefaults();
    return true;
}

std::vector<BookedSale> Station::TakeBookedSales() {
    return saleJob_->TakeBookedSales();
}

std::vector<std::string> Station::TakeArticleNotices() {
    return saleJob_->TakeNotices();
}
