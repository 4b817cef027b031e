#pragma once

#include "engine/CommandCode.h"
#include "engine/StationChanges.h"

#include <QMainWindow>

#include <array>
#include <map>

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QTimer;
class QWidget;
class Station;
class TEcrSel;
class TPortsForm;

// The main window. It shows the station's state and turns the operator's
// clicks into calls of the station; it holds no state of its own beyond what
// it last drew.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(Station& station);
    ~TForm1() override;

    // The other windows, created after the main window as at program start.
    void SetForms(TPortsForm* ports, TEcrSel* selection);

    // Timer1 and the idle hook: one poll step and the pending command.
    void FastLoop();
    // Timer2, every second.
    void ShowTime();
    // Draws every area whose revision changed since it was last drawn.
    void Refresh();

    // Named as the elements they are, for the shell's own tests.
    QAction* Action(const char* name) const;
    QLabel* MonitorValue(int line) const { return monitorValues_[static_cast<size_t>(line)]; }
    QListWidget* ReceiptList(int ecr) const { return receiptLists_[static_cast<size_t>(ecr)]; }
    QLabel* Indicator(int ecr) const { return indicators_[static_cast<size_t>(ecr)]; }
    QTabWidget* Tabs() const { return tabs_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildTabs();
    QWidget* BuildReceiptTab(int firstEcr);
    QWidget* BuildMonitorTab();
    QWidget* BuildReportsTab();
    QWidget* BuildArticlesTab();
    void BuildProgress(QWidget* parent);
    void BuildStatusBar();
    void ApplyMainCaptions();
    void StartTimers();
    void FollowPollInterval();

    QAction* AddAction(QMenu* menu, const char* name, int caption);
    QMenu* AddMenu(QMenu* parent, const char* name, int caption);
    void OnCommand(const char* name, CommandCode code);
    void OnRead(const char* name, CommandCode code);
    void OnWrite(const char* name, CommandCode code);

    void DrawMonitor();
    void DrawByteLog();
    void DrawReceipts();
    void DrawProgress();
    void DrawMenus();
    void DrawOnline();

    Station& station_;
    TPortsForm* portsForm_ = nullptr;
    TEcrSel* selectionForm_ = nullptr;

    std::map<std::string, QAction*> actions_;
    std::map<std::string, QMenu*> menus_;
    QTabWidget* tabs_ = nullptr;
    std::array<QListWidget*, 9> receiptLists_{};
    std::array<QLabel*, 9> receiptHeaders_{};
    std::array<QLabel*, 11> monitorValues_{};
    QCheckBox* logRxTx_ = nullptr;
    QCheckBox* saveReceipts_ = nullptr;
    QListWidget* byteLog_ = nullptr;
    QPlainTextEdit* reportWin_ = nullptr;
    QLabel* progressTitle_ = nullptr;
    QLabel* completion_ = nullptr;
    QLabel* progressItem_ = nullptr;
    QProgressBar* progress1_ = nullptr;
    QProgressBar* progress2_ = nullptr;
    QLabel* dataOra_ = nullptr;
    QLabel* portProblem_ = nullptr;
    QLabel* onlineCaption_ = nullptr;
    std::array<QLabel*, 9> indicators_{};
    QLabel* heartbeat_ = nullptr;
    QTimer* timer1_ = nullptr;
    QTimer* timer2_ = nullptr;
    QMetaObject::Connection idleHook_;

    StationChanges drawn_;
    bool firstDraw_ = true;
    bool inFastLoop_ = false;
    size_t byteLogDrawn_ = 0;
};
