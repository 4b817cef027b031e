#pragma once

#include "DrawnRevision.h"
#include "MenuTable.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QListWidget;
class QTabWidget;
class ArticlesTab;
class MainMenus;
class OnlineStatusBar;
class ProgressPanel;
class ReceiptMonitorTab;
class ReportsTab;
class Rs232MonitorTab;
class Station;
class StationPump;
class TEcrSel;
class TPortsForm;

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

    // Named as the elements they are, for the shell's own tests.
    QAction* Action(const char* name) const;
    QLabel* MonitorValue(int line) const;
    QListWidget* ReceiptList(int ecr) const;
    QLabel* Indicator(int ecr) const;
    QTabWidget* Tabs() const { return tabs_; }
    StationPump* Pump() const { return pump_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildTabs();
    void ApplyMainCaptions();
    void MenuChosen(const MenuItem& item);

    Station& station_;
    TPortsForm* portsForm_ = nullptr;
    TEcrSel* selectionForm_ = nullptr;

    MainMenus* menus_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    ReceiptMonitorTab* receipts1to4_ = nullptr;
    ReceiptMonitorTab* receipts5to8_ = nullptr;
    Rs232MonitorTab* rs232Monitor_ = nullptr;
    ReportsTab* reports_ = nullptr;
    ArticlesTab* articles_ = nullptr;
    ProgressPanel* progress_ = nullptr;
    OnlineStatusBar* statusBar_ = nullptr;
    StationPump* pump_ = nullptr;

    DrawnRevision selectionDrawn_;
    DrawnRevision portsDrawn_;
};
