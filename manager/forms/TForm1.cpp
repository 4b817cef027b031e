#include "TForm1.h"

#include "ArticlesTab.h"
#include "AuditLogTab.h"
#include "HistoryTab.h"
#include "MainMenus.h"
#include "OnlineStatusBar.h"
#include "ProgressPanel.h"
#include "ReceiptMonitorTab.h"
#include "ReportsTab.h"
#include "Rs232MonitorTab.h"
#include "StationPump.h"
#include "StationText.h"
#include "TDeptEditForm.h"
#include "TEcrSel.h"
#include "TEcrTypeForm.h"
#include "TKeyboardForm.h"
#include "TMsgEditForm.h"
#include "TOptEditForm.h"
#include "TPluEditForm.h"
#include "TPortsForm.h"
#include "TTendEditForm.h"
#include "TVatEditForm.h"
#include "WindowPlacement.h"
#include "articles/ArticleTable.h"
#include "audit/AuditTrail.h"
#include "backup/DailyBackup.h"
#include "backup/StationBackup.h"
#include "common/CaptionIndex.h"
#include "engine/ReleasableLink.h"
#include "engine/ReleasedPorts.h"
#include "engine/Station.h"
#include "history/HistoryFeed.h"
#include "history/HistoryStore.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cctype>
#include <chrono>
#include <iterator>

namespace {

// The tabs in their order. An empty caption hides its tab (this is how a
// translation leaves one out), the Reports tab excepted.
struct TabSheet {
    const char* name;
    int caption;
    bool hiddenWhenEmpty;
};
constexpr TabSheet kTabs[] = {{"TabSheet1", CaptionIndex::MonitorEcr1To4Tab, true},
                              {"TabSheet2", CaptionIndex::MonitorEcr5To8Tab, true},
                              {"TabSheet3", CaptionIndex::Rs232MonitorTab, true},
                              {"TabSheet4", CaptionIndex::ReportsTab, false},
                              {"TabSheet5", CaptionIndex::ArticlesTab, true}};

} // namespace

TForm1::TForm1(Station& station) : station_(station) {
    setObjectName("Form1");
    menus_ = new MainMenus(menuBar(), station_, [this](const MenuItem& item) { MenuChosen(item); });
    menus_->SetLocalAction("Exit1", [this] { close(); });
    SetEditingActions();
    BuildTabs();
    statusBar_ = new OnlineStatusBar(statusBar(), station_);
    pump_ = new StationPump(station_, this);
    connect(pump_, &StationPump::Turned, this, &TForm1::Refresh);
    connect(pump_, &StationPump::Ticked, this, [this] {
        statusBar_->ShowHeartbeat();
        ServeBackupRequest();
        if (releasedPorts_) {
            releasedPorts_->Turn(std::chrono::steady_clock::now());
            RenderReleaseMenu();
        }
        Refresh();
    });
    // FormCreate: the communication start-up, the captions and the defaults,
    // then the article table the defaults name.
    station_.Start();
    station_.OpenStartupArticles();
    ApplyMainCaptions();
    WindowPlacement::Restore(*this, DataFolder());
    Refresh();
    pump_->Start();
}

TForm1::~TForm1() {
    pump_->Stop();
}

// `vemo backup` cannot copy a table the window holds: it asks, and the
// window takes the snapshot here, between two turns of the station, so
// between two bookings; a thread writes the archive while the station
// sells on.
void TForm1::ServeBackupRequest() {
    FinishBackup();
    if (backupWorker_ && backupWorker_->Busy()) return;
    const auto folder = BackupHandover::Claim(station_.DataDir());
    if (!folder) return;
    if (!backupWorker_) backupWorker_ = std::make_unique<BackupWorker>();
    backupKind_ = BackupKind::Request;
    if (auto failed = backupWorker_->Start(PlanBackupOf(station_.DataDir(), station_.Articles()),
                                           *folder, TableHold::HeldHere, std::time(nullptr)))
        BackupFinished(*failed);
}

void TForm1::FinishBackup() {
    if (!backupWorker_) return;
    if (auto outcome = backupWorker_->TakeFinished()) BackupFinished(*outcome);
}

void TForm1::BackupFinished(const BackupOutcome& outcome) {
    if (backupKind_ == BackupKind::Request) {
        BackupHandover::Answer(station_.DataDir(), outcome);
        statusBar_->ShowMessage(FromStation(outcome.Error
                                                ? "Backup not taken: " + outcome.Error->Describe()
                                                : "Backup taken: " + outcome.ArchivePath));
        return;
    }
    DailyBackupResult daily;
    daily.Due = true;
    daily.Outcome = outcome;
    if (outcome.Error)
        daily.Problem = "backup not taken: " + outcome.Error->Describe();
    else if (auto problem =
                 MarkClosingBackup(DefaultBackupFolder(station_.DataDir()), backupAsked_))
        daily.Problem = "backup taken, but " + *problem;
    TellBackup(daily);
}

bool TForm1::BackupAtStart() {
    // The station has not turned yet: no booking is under way.
    return TellBackup(
        ::BackupAtStart(PlanBackupOf(station_.DataDir(), station_.Articles()), std::time(nullptr)));
}

// The day's first closing is backed up once its zero messages are settled:
// a backup taken in between could hold up a register's zero past its time.
void TForm1::BackupAfterClosing() {
    const ReportState& reports = station_.reports();
    if (reports.closingsKept == closingsBackedUp_ || reports.ZeroInFlight()) return;
    FinishBackup();
    // One under way (asked for): the closing's comes after it.
    if (backupWorker_ && backupWorker_->Busy()) return;
    closingsBackedUp_ = reports.closingsKept;
    const std::string folder = DefaultBackupFolder(station_.DataDir());
    const std::time_t now = std::time(nullptr);
    if (!DailyBackupDue(folder, now, DailyBackupOccasion::FirstClosing)) return;
    if (!backupWorker_) backupWorker_ = std::make_unique<BackupWorker>();
    backupKind_ = BackupKind::Closing;
    backupAsked_ = now;
    if (auto failed = backupWorker_->Start(PlanBackupOf(station_.DataDir(), station_.Articles()),
                                           folder, TableHold::HeldHere, now))
        BackupFinished(*failed);
}

// Each booking goes into the sales history once it is in the table's
// journal; a history that cannot be had is told once and selling goes on.
void TForm1::FeedHistory() {
    const ArticleTable* table = station_.Articles();
    // A history that failed is tried again (it catches up from the journal)
    // even when nothing new was booked.
    const bool behind = historyFeed_ && historyFeed_->Behind();
    if (!table || (table->Revision() == historyFedAt_ && !behind)) return;
    historyFedAt_ = table->Revision();
    if (!historyFeed_)
        historyFeed_ = std::make_unique<HistoryFeed>(
            station_.DataDir() + "history.sqlite",
            [this](const std::string& text) { statusBar_->ShowMessage(FromStation(text)); });
    historyFeed_->Take(*table, station_.image().Model.AmountDecimals);
}

bool TForm1::TellBackup(const DailyBackupResult& daily) {
    if (!daily.Problem.empty()) {
        // The core's words start a sentence of the status bar.
        std::string problem = daily.Problem;
        problem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(problem[0])));
        statusBar_->ShowMessage(FromStation(problem));
    } else if (daily.Taken()) {
        statusBar_->ShowMessage(FromStation("Backup taken: " + daily.Outcome.ArchivePath));
    }
    return daily.Taken();
}

void TForm1::UsePortReleases(ReleasableLink& link) {
    releasedPorts_ =
        std::make_unique<ReleasedPorts>(link, station_, [this](bool, const std::string& text) {
            statusBar_->ShowMessage(FromStation(text));
        });
    AddReleaseMenu();
}

// "Release Port" in the File menu, after the ports form: one item per
// register, shown while it has a port, ticked while its port is let go of.
void TForm1::AddReleaseMenu() {
    QMenu* file = menuBar()->findChild<QMenu*>("File1");
    QAction* ports = menus_->Action("SelectPorts");
    if (!file || !ports || releaseMenu_) return;
    const QList<QAction*> items = file->actions();
    const qsizetype at = items.indexOf(ports);
    QAction* before = at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr;
    releaseMenu_ = new QMenu("Release Port", file);
    releaseMenu_->setObjectName("ReleasePort");
    releaseMenu_->menuAction()->setObjectName("ReleasePortMenu");
    file->insertMenu(before, releaseMenu_);
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        auto* item = new QAction(releaseMenu_);
        item->setObjectName(QString("ReleaseEcr%1").arg(ecr));
        item->setCheckable(true);
        releaseMenu_->addAction(item);
        connect(item, &QAction::triggered, this, [this, ecr] { ToggleRelease(ecr); });
    }
    connect(releaseMenu_, &QMenu::aboutToShow, this, &TForm1::RenderReleaseMenu);
    RenderReleaseMenu();
}

void TForm1::RenderReleaseMenu() {
    if (!releaseMenu_ || !releasedPorts_) return;
    bool any = false;
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        QAction* item = releaseMenu_->findChild<QAction*>(QString("ReleaseEcr%1").arg(ecr));
        const std::string port = releasedPorts_->PortOf(ecr);
        const bool released = releasedPorts_->Released(ecr);
        item->setVisible(!port.empty() || released);
        item->setText(FromStation("Register " + std::to_string(ecr) + ": " + port));
        item->setChecked(released);
        item->setToolTip(released ? "Let go of for the service tool; choose to take it back"
                                  : QString("Let go of for %1 minutes, for the service tool")
                                        .arg(ReleasedPorts::DefaultMinutes));
        any = any || !port.empty();
    }
    releaseMenu_->menuAction()->setEnabled(any);
}

// Lets go of the register's port, or takes it back when it is let go of;
// both are told in the status bar and noted in the audit log.
void TForm1::ToggleRelease(int ecr) {
    if (!releasedPorts_) return;
    const auto outcome = releasedPorts_->Released(ecr)
                             ? releasedPorts_->TakeBack(ecr)
                             : releasedPorts_->Release(ecr, ReleasedPorts::DefaultMinutes,
                                                       std::chrono::steady_clock::now());
    if (!outcome.Done) statusBar_->ShowMessage(FromStation(outcome.Text));
    RenderReleaseMenu();
    Refresh();
}

void TForm1::SetForms(TPortsForm* ports, TEcrSel* selection) {
    portsForm_ = ports;
    selectionForm_ = selection;
    Refresh();
}

// Each editing form is made the first time its item is chosen and kept for
// the program's life; the item shows it again.
void TForm1::SetEditingActions() {
    menus_->SetLocalAction("Plu1", [this] {
        if (!pluEditForm_) {
            pluEditForm_ = new TPluEditForm(station_, this);
            pluEditForm_->UseKeyboard(&keyboardTarget_);
        }
        pluEditForm_->ShowForm();
    });
    menus_->SetLocalAction("Departments1", [this] {
        if (!deptEditForm_) {
            deptEditForm_ = new TDeptEditForm(station_, this);
            deptEditForm_->UseKeyboard(&keyboardTarget_);
        }
        deptEditForm_->ShowForm();
    });
    menus_->SetLocalAction("SetType", [this] {
        if (!ecrTypeForm_) ecrTypeForm_ = new TEcrTypeForm(station_, this);
        ecrTypeForm_->ShowForm();
    });
    menus_->SetLocalAction("Options", [this] {
        if (!optEditForm_) optEditForm_ = new TOptEditForm(station_, this);
        optEditForm_->ShowForm();
    });
    menus_->SetLocalAction("Tenders1", [this] {
        if (!tendEditForm_) tendEditForm_ = new TTendEditForm(station_, this);
        tendEditForm_->ShowForm();
    });
    menus_->SetLocalAction("Messages1", [this] {
        if (!msgEditForm_) {
            msgEditForm_ = new TMsgEditForm(station_, this);
            msgEditForm_->UseKeyboard(&keyboardTarget_);
        }
        msgEditForm_->ShowForm();
    });
    menus_->SetLocalAction("LoadDatabase", [this] {
        if (station_.LoadDatabase() && station_.Articles())
            Audit::Record(AuditAction::LoadDatabase, "", station_.Articles()->Path());
        Refresh();
    });
    menus_->SetLocalAction("EditDataBase1", [this] { articles_->EnterEditMode(); });
    AddTransferActions();
    menus_->SetLocalAction("Print1", [this] { articles_->ShowPrintout(); });
    menus_->SetLocalEnabled("Print1", false);
    menus_->SetLocalAction("VATRates1", [this] {
        if (!vatEditForm_) vatEditForm_ = new TVatEditForm(station_, this);
        vatEditForm_->ShowForm();
    });
}

void TForm1::BuildTabs() {
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    tabs_ = new QTabWidget;
    tabs_->setObjectName("PageControl1");
    receipts1to4_ = new ReceiptMonitorTab(station_, 1);
    receipts5to8_ = new ReceiptMonitorTab(station_, 5);
    rs232Monitor_ = new Rs232MonitorTab(station_);
    reports_ = new ReportsTab(station_);
    articles_ = new ArticlesTab(station_);
    QWidget* pages[] = {receipts1to4_, receipts5to8_, rs232Monitor_, reports_, articles_};
    static_assert(std::size(pages) == std::size(kTabs));
    for (size_t i = 0; i < std::size(kTabs); ++i) {
        pages[i]->setObjectName(kTabs[i].name);
        tabs_->addTab(pages[i], QString());
    }
    // The sales history, read from the station's file at each question.
    history_ = new HistoryTab(
        [path = station_.DataDir() +
                "history.sqlite"]() -> std::variant<std::unique_ptr<HistorySource>, std::string> {
            auto opened = HistoryStore::Open(path, HistoryStore::Mode::Read);
            if (auto* error = std::get_if<FileError>(&opened)) return error->Describe();
            return std::unique_ptr<HistorySource>(
                std::move(std::get<std::unique_ptr<HistoryStore>>(opened)));
        });
    tabs_->addTab(history_, "History");
    // The audit log, read when the tab is shown and the file has changed.
    auditLog_ = new AuditLogTab(station_.DataDir() + AuditLog::FileName);
    auditLog_->setObjectName("LogTab");
    tabs_->addTab(auditLog_, "Log");
    layout->addWidget(tabs_, 1);
    progress_ = new ProgressPanel(station_);
    layout->addWidget(progress_);
    keyboardButton_ = new QPushButton("Keyboard");
    keyboardButton_->setObjectName("KeyboardButton");
    keyboardButton_->setFocusPolicy(Qt::NoFocus);
    connect(keyboardButton_, &QPushButton::clicked, this, [this] {
        if (!keyboardForm_) keyboardForm_ = new TKeyboardForm(station_, keyboardTarget_, this);
        keyboardForm_->ShowForm();
    });
    layout->addWidget(keyboardButton_, 0, Qt::AlignLeft);
    setCentralWidget(central);

    connect(rs232Monitor_, &Rs232MonitorTab::LogRxTxToggled, this, [this](bool on) {
        station_.SetLogRxTx(on);
        Refresh();
    });
    connect(reports_, &ReportsTab::StationChanged, this, &TForm1::Refresh);
    connect(articles_, &ArticlesTab::PrintableChanged, this,
            [this](bool printable) { menus_->SetLocalEnabled("Print1", printable); });
    connect(articles_, &ArticlesTab::WantsFront, this,
            [this] { tabs_->setCurrentWidget(articles_); });
    articles_->SetEditCommit([this] { return CommitEdits(); });
    connect(rs232Monitor_, &Rs232MonitorTab::SaveReceiptsToggled, this,
            [this](bool on) { station_.SetSaveReceipts(on); });
}

bool TForm1::CommitEdits() {
    // Each form stops at its own wrong field; one message is enough.
    if (pluEditForm_ && !pluEditForm_->CommitTyped()) return false;
    if (deptEditForm_ && !deptEditForm_->CommitTyped()) return false;
    if (vatEditForm_ && !vatEditForm_->CommitTyped()) return false;
    if (tendEditForm_ && !tendEditForm_->CommitTyped()) return false;
    if (msgEditForm_ && !msgEditForm_->CommitTyped()) return false;
    if (ecrTypeForm_ && !ecrTypeForm_->CommitTyped()) return false;
    if (optEditForm_ && !optEditForm_->CommitTyped()) return false;
    return true;
}

void TForm1::MenuChosen(const MenuItem& item) {
    // A save, a transfer or a load takes the edits as they are on screen,
    // and does not start over a field that is wrong.
    if (!CommitEdits()) return;
    switch (item.kind) {
    case MenuKind::Queue:
        station_.QueueCommand(item.code);
        pump_->FastLoop();
        break;
    case MenuKind::ChooseForRead:
        station_.ChooseTargetsForRead(item.code);
        Refresh();
        break;
    case MenuKind::ChooseForWrite:
        station_.ChooseTargetsForWrite(item.code);
        Refresh();
        break;
    case MenuKind::Submenu:
    case MenuKind::Separator:
    case MenuKind::Local:
        break;
    }
}

QString TForm1::DataFolder() const {
    return QFile::decodeName(QByteArray::fromStdString(station_.DataDir()));
}

void TForm1::ApplyMainCaptions() {
    setWindowTitle(FromStation(station_.Caption(CaptionIndex::ProgramTitle)));
    menus_->ApplyCaptions();
    for (size_t i = 0; i < std::size(kTabs); ++i) {
        const std::string& caption = station_.Caption(kTabs[i].caption);
        const int index = static_cast<int>(i);
        tabs_->setTabText(index, FromStation(caption));
        if (caption.empty() && kTabs[i].hiddenWhenEmpty) tabs_->setTabVisible(index, false);
    }
    receipts1to4_->ApplyCaptions();
    receipts5to8_->ApplyCaptions();
    reports_->ApplyCaptions();
    articles_->ApplyCaptions();
    progress_->ApplyCaptions();
    statusBar_->ApplyCaptions();
}

void TForm1::Refresh() {
    const StationChanges now = station_.Changes();
    receipts1to4_->Render(now);
    receipts5to8_->Render(now);
    rs232Monitor_->Render(now);
    progress_->Render(now);
    statusBar_->Render(now);
    menus_->Render(now);
    if (reports_->Render(now)) tabs_->setCurrentWidget(reports_);
    BackupAfterClosing();
    FeedHistory();
    // The sales history refused a report: the operator hears why at once,
    // not only when Zeroize stays off.
    if (const std::string& problem = station_.reports().archiveProblem;
        problem != archiveProblemShown_) {
        archiveProblemShown_ = problem;
        if (!problem.empty())
            statusBar_->ShowMessage(FromStation("Not in the sales history: " + problem));
    }
    articles_->Render(now);
    // The article tab shows while a table is open (and its caption is not empty).
    if (articlesDrawn_.Changed(now.articles)) {
        const bool shown =
            articles_->HasTable() && !station_.Caption(CaptionIndex::ArticlesTab).empty();
        tabs_->setTabVisible(tabs_->indexOf(articles_), shown);
        if (importArticles_) importArticles_->setVisible(shown);
        if (undoImport_) undoImport_->setVisible(shown);
        if (shelfLabels_) shelfLabels_->setVisible(shown);
    }
    if (selectionForm_ && selectionDrawn_.Changed(now.selection)) selectionForm_->Render();
    if (portsForm_ && portsDrawn_.Changed(now.ports)) portsForm_->Render();
    if (pluEditForm_) pluEditForm_->Render();
    if (deptEditForm_) deptEditForm_->Render();
    if (vatEditForm_) vatEditForm_->Render();
    if (ecrTypeForm_) ecrTypeForm_->Render();
    if (optEditForm_) optEditForm_->Render();
    if (tendEditForm_) tendEditForm_->Render();
    if (msgEditForm_) msgEditForm_->Render();
    // An action whose audit entry could not be written was done all the same:
    // the status bar says so until the next message.
    if (AuditTrail* audit = Audit::Current())
        for (const std::string& problem : audit->TakeProblems())
            statusBar_->ShowMessage(FromStation(problem));
}

QAction* TForm1::Action(const char* name) const {
    if (QAction* action = menus_->Action(name)) return action;
    return findChild<QAction*>(name);
}

// The article table in and out: items of the File menu after the printout,
// in the station's own words (they have no captions of their own).
void TForm1::AddTransferActions() {
    QMenu* file = menuBar()->findChild<QMenu*>("File1");
    QAction* printout = menus_->Action("Print1");
    if (!file || !printout) return;
    const QList<QAction*> items = file->actions();
    const qsizetype at = items.indexOf(printout);
    QAction* before = at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr;
    importArticles_ = new QAction("Import Articles\u2026", this);
    importArticles_->setObjectName("ImportArticles");
    undoImport_ = new QAction("Undo Last Import", this);
    undoImport_->setObjectName("UndoImport");
    shelfLabels_ = new QAction("Print Shelf Labels\u2026", this);
    shelfLabels_->setObjectName("PrintShelfLabels");
    file->insertActions(before, {importArticles_, undoImport_, shelfLabels_});
    connect(shelfLabels_, &QAction::triggered, this, [this] { articles_->ShowShelfLabels(); });
    connect(importArticles_, &QAction::triggered, this, [this] {
        articles_->ImportArticles();
        Refresh();
    });
    connect(undoImport_, &QAction::triggered, this, [this] {
        articles_->UndoLastBatch();
        Refresh();
    });
}

QLabel* TForm1::MonitorValue(int line) const {
    return rs232Monitor_->MonitorValue(line);
}

QListWidget* TForm1::ReceiptList(int ecr) const {
    QListWidget* list = receipts1to4_->ReceiptList(ecr);
    return list ? list : receipts5to8_->ReceiptList(ecr);
}

QLabel* TForm1::Indicator(int ecr) const {
    return statusBar_->Indicator(ecr);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The save question must know of edits not yet left or written back.
    if (!CommitEdits() || !station_.ConfirmQuit()) {
        event->ignore();
        return;
    }
    pump_->Stop();
    WindowPlacement::Keep(*this, DataFolder());
    if (portsForm_) portsForm_->hide();
    if (selectionForm_) selectionForm_->hide();
    event->accept();
}
