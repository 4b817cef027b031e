#pragma once

#include "DrawnRevision.h"

#include <QWidget>

class HourlyChartWidget;
class QPlainTextEdit;
class QPushButton;
class Station;
struct StationChanges;

// "Reports": the memo the reports are laid out in, the hourly chart of the
// total sales under it, and "Save", "Zeroize" and "Print".
class ReportsTab : public QWidget {
    Q_OBJECT
  public:
    explicit ReportsTab(Station& station, QWidget* parent = nullptr);

    // The button texts and the receipt font of the memo.
    void ApplyCaptions();
    // The report and the buttons as the station has them. True when a new
    // report has come, so that the window brings this tab to the front.
    bool Render(const StationChanges& now);

    QPlainTextEdit* ReportWin() const { return reportWin_; }
    QPushButton* SaveRep() const { return saveRep_; }
    QPushButton* ZeroEcr() const { return zeroEcr_; }
    QPushButton* PrintButton() const { return print_; }
    HourlyChartWidget* Chart() const { return chart_; }

  signals:
    // A click changed the station's state.
    void StationChanged();

  private:
    void Save();
    void Zeroize();
    void Print();

    Station& station_;
    QPlainTextEdit* reportWin_ = nullptr;
    HourlyChartWidget* chart_ = nullptr;
    QPushButton* saveRep_ = nullptr;
    QPushButton* zeroEcr_ = nullptr;
    QPushButton* print_ = nullptr;
    DrawnRevision drawn_;
    DrawnRevision reportDrawn_;
};
