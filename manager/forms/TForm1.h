#pragma once

#include "DrawnRevision.h"
#include "KeyboardTarget.h"
#include "MenuTable.h"

#include <QMainWindow>
#include <cstdint>
#include <ctime>
#include <string>

#include <memory>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class ArticlesTab;
class BackupWorker;
struct BackupOutcome;
class AuditLogTab;
class HistoryTab;
class MainMenus;
class OnlineStatusBar;
class ProgressPanel;
class ReceiptMonitorTab;
class ReportsTab;
struct DailyBackupResult;
class HistoryFeed;
class Rs232MonitorTab;
class ReleasableLink;
class ReleasedPorts;
class Station;
class StationPump;
class TEcrSel;
class TDeptEditForm;
class TEcrTypeForm;
class TKeyboardForm;
class TMsgEditForm;
class TOptEditForm;
class TPluEditForm;
class TVatEditForm;
class TPortsForm;
class TTendEditForm;

// The main window. It puts together the menus, the tabs, the progress panel
// and the status bar, turns the operator's choices into calls of the
// station, and has each part redraw what changed; it holds no state of its
// own beyond what it last drew.
class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    explicit TForm1(Station& station);
    ~TForm1() override;

    // The other windows, created after the main window as at program start.
    void SetForms(TPortsForm* ports, TEcrSel* selection);

    // Has every part draw what changed since it last drew.
    void Refresh();

    // The ports of the link the station runs on can be let go of for the
    // maker's service tool: "Release Port" in the File menu, one item per
    // register with a port (chosen again, it takes the port back).
    void UsePortReleases(ReleasableLink& link);
    const ReleasedPorts* PortReleases() const { return releasedPorts_.get(); }
    // At start: a backup into the data folder's "backups/" when the newest
    // there is a day old; a failure is told in the status bar. True when
    // one was taken.
    bool BackupAtStart();

    // Named as the elements they are, for the shell's own tests.
    QAction* Action(const char* name) const;
    QLabel* MonitorValue(int line) const;
    QListWidget* ReceiptList(int ecr) const;
    QLabel* Indicator(int ecr) const;
    QTabWidget* Tabs() const { return tabs_; }
    ReportsTab* Reports() const { return reports_; }
    ArticlesTab* Articles() const { return articles_; }
    HistoryTab* History() const { return history_; }
    AuditLogTab* AuditLogView() const { return auditLog_; }
    // The editing forms, once their menu item has made them.
    TPluEditForm* PluEditForm() const { return pluEditForm_; }
    TDeptEditForm* DeptEditForm() const { return deptEditForm_; }
    TVatEditForm* VatEditForm() const { return vatEditForm_; }
    TEcrTypeForm* EcrTypeForm() const { return ecrTypeForm_; }
    TOptEditForm* OptEditForm() const { return optEditForm_; }
    TTendEditForm* TendEditForm() const { return tendEditForm_; }
    TMsgEditForm* MsgEditForm() const { return msgEditForm_; }
    TKeyboardForm* KeyboardForm() const { return keyboardForm_; }
    QPushButton* KeyboardButton() const { return keyboardButton_; }
    StationPump* Pump() const { return pump_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BackupAfterClosing();
    void FeedHistory();
    bool TellBackup(const DailyBackupResult& daily);
    void BuildTabs();
    void ApplyMainCaptions();
    QString DataFolder() const;
    void MenuChosen(const MenuItem& item);
    // What the operator typed in the open editing forms and has not left
    // goes into the image, as leaving the fields would; false when a field
    // is wrong (it shows "Wrong data" and keeps the focus).
    bool CommitEdits();
    void SetEditingActions();
    void AddTransferActions();
    // A backup asked by `vemo backup` of the program that holds the table.
    void ServeBackupRequest();
    // The backup under way, once written: told, answered, stamped.
    void FinishBackup();
    void BackupFinished(const BackupOutcome& outcome);
    void AddReleaseMenu();
    void RenderReleaseMenu();
    void ToggleRelease(int ecr);

    Station& station_;
    // Backups are written by a thread of their own while the station sells;
    // one at a time, asked for or the day's first closing's.
    std::unique_ptr<BackupWorker> backupWorker_;
    enum class BackupKind { Request, Closing } backupKind_ = BackupKind::Request;
    std::time_t backupAsked_ = 0;
    TPortsForm* portsForm_ = nullptr;
    TEcrSel* selectionForm_ = nullptr;
    TPluEditForm* pluEditForm_ = nullptr;
    TDeptEditForm* deptEditForm_ = nullptr;
    TVatEditForm* vatEditForm_ = nullptr;
    TEcrTypeForm* ecrTypeForm_ = nullptr;
    TOptEditForm* optEditForm_ = nullptr;
    TTendEditForm* tendEditForm_ = nullptr;
    TMsgEditForm* msgEditForm_ = nullptr;
    TKeyboardForm* keyboardForm_ = nullptr;
    QPushButton* keyboardButton_ = nullptr;
    KeyboardTarget keyboardTarget_;

    MainMenus* menus_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    ReceiptMonitorTab* receipts1to4_ = nullptr;
    ReceiptMonitorTab* receipts5to8_ = nullptr;
    Rs232MonitorTab* rs232Monitor_ = nullptr;
    ReportsTab* reports_ = nullptr;
    uint64_t closingsBackedUp_ = 0;
    // The sales journal's bookings into the sales history as they are made.
    std::unique_ptr<HistoryFeed> historyFeed_;
    uint64_t historyFedAt_ = 0;
    std::string archiveProblemShown_;
    ArticlesTab* articles_ = nullptr;
    HistoryTab* history_ = nullptr;
    AuditLogTab* auditLog_ = nullptr;
    ProgressPanel* progress_ = nullptr;
    OnlineStatusBar* statusBar_ = nullptr;
    StationPump* pump_ = nullptr;

    DrawnRevision selectionDrawn_;
    DrawnRevision portsDrawn_;
    DrawnRevision articlesDrawn_;
    QAction* importArticles_ = nullptr;
    QAction* undoImport_ = nullptr;
    QAction* shelfLabels_ = nullptr;
    std::unique_ptr<ReleasedPorts> releasedPorts_;
    QMenu* releaseMenu_ = nullptr;
};
