#pragma once

#include "common/FileError.h"
#include "engine/CommandCode.h"
#include "engine/ReportJob.h"
#include "engine/StationChanges.h"
#include "engine/StationState.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class ClosingArchive;
class ConfigFileCommands;
struct Received;
class EcrLink;
class OperatorInterface;
class StationPresence;

class StationClock;
class DiskLayer;
class Conversation;
class CommandDispatcher;
class PortLinks;
class ReadJob;
class ReadRequests;
class ProgrammingJob;
class SaleJob;
class SendPath;
struct BookedSale;

// The station: owns the image, the eight register contexts, the request list,
// the captions, the character tables, the ports, the command queue and every
// piece of state the window shows. It owns no timer and no thread: the shell
// calls FastLoop every 5 ms and when idle, and ShowTime every second, and
// renders what the accessors return.
class Station {
  public:
    // dataDir: the folder of "Ports.txt", "Default.txt", "Captions.txt",
    // "Scontrino.txt", "ecrprog.chr", "ecrprog.mem". programDir: the installed
    // copy of the shipped files ("ecrprog.chr", a sample "Captions.txt"),
    // used when the data folder has none. Both end in a separator or are
    // empty (the current directory).
    Station(std::string dataDir, std::string programDir, OperatorInterface& ui, EcrLink& link,
            StationClock& clock);
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // --- start and end ---
    // "Captions.txt", then the communication start-up (contexts reset,
    // "ecrprog.chr" loaded, "Ports.txt" read and the links opened, image
    // reset), then "Default.txt". Problems with the character table or the
    // defaults are told through the operator interface.
    void Start();
    // File > "Exit" and closing the window: the save question, the quit
    // question; on Yes closes the links and writes "Default.txt". True when
    // the program is to end.
    bool ConfirmQuit();

    // --- the main loop ---
    // One read of the links and what follows from it; returns at once when
    // nothing came.
    void PollStep();
    // Takes the pending command, if any, and starts it.
    void DispatchCommand();
    // Timer1 and the idle hook: PollStep then DispatchCommand.
    void FastLoop();
    // The idle hook: FastLoop, then the heartbeat toggles.
    void AppIdle();
    // Timer2, every second: clock, on-line list and countdown, counters.
    void ShowTime();
    // How often the shell's fast timer need run: 5 ms while anything is
    // going on (a job, a handshake, something to send, a message in the
    // last 200 ms), 100 ms while the registers are merely idle. The link
    // keeps what arrives meanwhile, so a slower turn loses nothing; it
    // only spares the machine two hundred wake-ups a second.
    std::chrono::milliseconds PollInterval() const;

    // --- commands ---
    void QueueCommand(CommandCode code);
    // Queues nextCommand and clears it.
    void SetNextCommand();
    // Clears nextCommand and the pending slot.
    void ResetNextCommand();
    int32_t NextCommand() const { return state_.commands.nextCommand; }
    bool CommandPending() const { return state_.commands.HasPending(); }
    // The code in the slot; meaningful while CommandPending().
    CommandCode PendingCommand() const { return state_.commands.Pending(); }
    // A Get Data menu item (7002..7008): remembers the code and opens the
    // selection dialog's read variant; OK then queues it.
    void ChooseTargetsForRead(CommandCode code);
    // A Configure menu item (4001-4009, 4012): remembers the code, opens the
    // selection dialog's check-box variant and shows the zeroing warning;
    // OK then queues it.
    void ChooseTargetsForWrite(CommandCode code);
    // A click on a PLU number in the PLU editor: sends that PLU.
    void SendPlu(int plu);
    // The dialog's OK and Cancel (`Button1Click`, `Button2Click`).
    void ConfirmSelection();
    void CancelSelection();
    // `SetTransferMenus`.
    void SetTransferMenus(bool busy);

    // --- commands with their inputs ---
    // What the window's dialogs take from the operator, given at once by a
    // shell that has them already (`vemo`): the same selection, password and
    // service code checks, the same dispatch. Each gives nothing when the
    // job started, else why not, in words for the operator.
    // A Get Data item (7002-7008) for one register.
    std::optional<std::string> StartRead(CommandCode code, int ecr);
    // A Reports item (3501-3504) for the registers ticked.
    std::optional<std::string> StartReport(CommandCode code, const EcrFlags& registers,
                                           const std::string& password);
    // A Configure item (4001-4009, 4012) for the registers ticked; the
    // service code where the dialog asks for one. The operator's questions
    // (the fiscal memory) are asked through the operator interface.
    std::optional<std::string> StartProgramming(CommandCode code, const EcrFlags& registers,
                                                const std::string& password,
                                                const std::optional<std::string>& serviceCode);
    // A read or a programming run is under way, or waits for one.
    bool Busy() const;
    // Abort without its question, for a shell that has the answer (an
    // interrupted `vemo`).
    void AbortTransfer();

    // --- data files ---
    // "Load Conf File" and "Save Conf File" with the file already chosen, as
    // a shell without file dialogs has it: no question is asked (the caller
    // asks "Overwrite ... ?" where it wants to), nothing is shown, and what
    // went wrong is given back. The menu items end in the same work.
    std::optional<FileError> LoadConfigFile(const std::string& path);
    std::optional<FileError> SaveConfigFile(const std::string& path);

    // --- reports ---
    // The Reports tab: the last report, its registers, the two buttons and
    // the zero messages on their way.
    const ReportState& reports() const { return state_.reports; }
    // `SaveRep` clicked: the file dialog of the save (nothing when cancelled).
    std::optional<ReportSaveChoice> ChooseReportFile() { return reports_->ChooseReportFile(); }
    // `SaveRep` clicked: the dialog, the file, and the operator told of a
    // failure; the shell gives the PDF maker.
    void SaveReportAsked(const ReportJob::PdfMaker& makePdf) { reports_->SaveReportAsked(makePdf); }
    // The report written to `path`, its bytes made in the form chosen; on
    // success Zeroize is enabled (once the archive holds the report: see
    // ZeroizeRefusal), on failure nothing changes.
    std::optional<FileError> SaveReport(const std::string& path, std::string_view bytes) {
        return reports_->SaveReport(path, bytes);
    }
    std::string ZeroizeRefusal() const { return reports_->ZeroizeRefusal(); }
    // `ZeroEcr` clicked.
    void ZeroRegisters() { reports_->ZeroRegisters(); }
    // Where reports and closings are kept; not owned, outlives the station.
    void SetArchive(ClosingArchive* archive) { reports_->SetArchive(archive); }

    // --- ports ---
    // `SelectBaudRates` (command 1005): fills the ports form and shows it.
    void SelectBaudRates();
    // `SavePorts`: takes the form back, writes "Ports.txt" and reopens the
    // links; when the file cannot be written, only hides the form.
    void SavePorts();
    PortsForm& portsForm() { return state_.portsForm; }

    // --- monitor switches ---
    // `LogRxTx`.
    void SetLogRxTx(bool on);
    // `CheckBox1` "Salva immagine scontrino".
    void SetSaveReceipts(bool on);

    // --- what the window shows ---
    StationChanges Changes() const;
    bool Online(int ecr) const { return state_.onlineEcr[ecr]; }
    const EcrFlags& onlineEcr() const { return state_.onlineEcr; }
    const EcrFlags& failedEcr() const { return state_.failedEcr; }
    const std::string& EcrName(int ecr) const { return state_.ecrNames[ecr]; }
    const EcrContext& Context(int ecr) const { return state_.ecr[ecr]; }
    const std::string& DateTimeText() const { return state_.dateTimeText; }
    // Label30: one blank or two.
    std::string Heartbeat() const { return state_.heartbeat ? "  " : " "; }
    const MonitorState& monitor() const { return state_.monitor; }
    const ByteLog& byteLog() const { return state_.byteLog; }
    const ReceiptMonitor& receipts() const { return state_.receipts; }
    const ProgressState& progress() const { return state_.progress; }
    const TransferMenus& menus() const { return state_.menus; }
    const CaptionTable& captions() const { return state_.captions; }
    const std::string& Caption(int n) const { return state_.captions.Caption(n); }
    const PortsConfig& ports() const { return state_.ports; }
    TargetSelection& selection() { return state_.selection; }
    const TargetSelection& selection() const { return state_.selection; }
    const RequestList& requestList() const { return state_.requestList; }
    bool DumpActive() const { return state_.dumpActive; }
    bool ProgActive() const { return state_.progActive; }
    int CurrentEcr() const { return state_.currentEcr; }

    // The image and the defaults, for the editing forms and the file menus.
    EcrConfigImage& image() { return state_.image; }
    const EcrConfigImage& image() const { return state_.image; }
    StartupDefaults& defaults() { return state_.defaults; }
    const StartupDefaults& defaults() const { return state_.defaults; }
    const CharacterTable& characters() const { return state_.characters; }
    // Where the station keeps its files, and where the shipped copies lie.
    const std::string& DataDir() const { return state_.dataDir; }
    const std::string& ProgramDir() const { return state_.programDir; }
    // An editing form wrote into the image: the window redraws what follows
    // the image (the tender items among them).
    void ImageEdited() { ++state_.imageRevision; }
    // A message of an editing form ("Wrong data"), through the operator
    // interface like every other.
    void ShowInfo(const std::string& text);
    // "TOT = 'm'" of the type form, consulted by the type read.
    void SetTotalKeyM(bool on) { state_.totalKeyM = on; }
    bool TotalKeyM() const { return state_.totalKeyM; }
    // Writes "Default.txt" now (the type form keeps the model between runs
    // this way); what went wrong is told to the operator and given back.
    std::optional<FileError> SaveDefaults();

    // A register is being asked to sign on again (the handshake of a broken
    // conversation runs).
    bool HandshakeActive() const { return state_.handshake.active; }
    // Why register n's port did not open at the last opening (a permission,
    // a missing device); empty when it opened or nothing could be told.
    const std::string& PortProblem(int ecr) const { return state_.portProblems[ecr]; }
    const OneBasedArray<std::string, EcrCount>& PortProblems() const { return state_.portProblems; }
    // What was wrong with "ecrprog.chr" at start-up; empty when it was whole.
    const std::string& CharacterTableProblem() const { return state_.characterTableProblem; }

    // --- the article table of the on-line sale ---
    // After Start, in the shells that sell on line: the table "Default.txt"
    // names, unless the article feature is off (an empty "Articles"
    // caption). A table that does not open is told through the operator
    // interface.
    void OpenStartupArticles();
    // Opens the table the registers sell from, in place of the one open.
    // An empty journal path puts the journal beside the table. When the
    // table does not open, the one open stays open and the station says why.
    std::optional<FileError> OpenArticles(const std::string& path,
                                          const std::string& journalPath = {});
    // The disk that tables opened from now on write through (null: the
    // system's): the seam where a test fails or watches the table's writes.
    void SetArticleDisk(DiskLayer* disk) { articleDisk_ = disk; }
    // Closes the table cleanly (noted in its journal), after booking on it
    // the sales answered from it and not yet booked; codes are then the
    // registers' own.
    void CloseArticles();
    // Called just before the open table goes away (closed, or another one
    // loaded), so that a window showing it lets go of it first.
    void OnArticlesClosing(std::function<void()> letGo) { articlesClosing_ = std::move(letGo); }
    const ArticleTable* Articles() const { return state_.articles.get(); }
    // For the article tab's edits; the sale books on the same table.
    ArticleTable* Articles() { return state_.articles.get(); }
    // "Load Database": the operator picks a table file, which opens in place
    // of the one open and is kept in "Default.txt" for the next start. False
    // when nothing was chosen or the table did not open (the operator was told).
    bool LoadDatabase();
    // The operator's messages and questions, for the shells' own workflows.
    OperatorInterface& Operator() { return ui_; }
    // Sales and voids booked since the last call, oldest first.
    std::vector<BookedSale> TakeBookedSales();
    // What the table had to say since the last call (repairs, a detached
    // index, a booking that did not reach the disk); the monitor shows the
    // last of them.
    std::vector<std::string> TakeArticleNotices();

    // The Configure commands and the programming run.
    ProgrammingJob& programming() { return *programming_; }
    const ProgrammingJob& programming() const { return *programming_; }

  private:
    void Route(Received& heard);
    // Tests that must set up a situation no command reaches (a register half
    // way through a job) go through this; shells see only the queries above.
    friend struct StationInternals;
    void CommunicationStartUp();
    void TellProblem(const std::string& problem);

    StationState state_;
    // The data folder marked as in use for as long as this station lives.
    std::unique_ptr<StationPresence> presence_;
    std::function<void()> articlesClosing_;
    OperatorInterface& ui_;
    EcrLink& link_;
    StationClock& clock_;
    DiskLayer* articleDisk_ = nullptr;
    std::unique_ptr<PortLinks> portLinks_;
    std::unique_ptr<ReadRequests> requests_;
    std::unique_ptr<ReadJob> readJob_;
    std::unique_ptr<SaleJob> saleJob_;
    std::unique_ptr<SendPath> sendPath_;
    std::unique_ptr<Conversation> conversation_;
    std::unique_ptr<ConfigFileCommands> files_;
    std::unique_ptr<ProgrammingJob> programming_;
    std::unique_ptr<ReportJob> reports_;
    std::unique_ptr<CommandDispatcher> dispatcher_;
};
