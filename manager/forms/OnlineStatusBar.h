#pragma once

#include "DrawnRevision.h"

#include <QObject>

#include <array>
#include <cstddef>

class QLabel;
class QStatusBar;
class Station;
struct StationChanges;

// The main window's status bar: date and time, "Ecr On Line" with the eight
// indicators Label21 to Label28, and the heartbeat Label30. The station's
// messages ("Backup taken: ...") have a label of their own beside the clock:
// a status bar's temporary message is drawn over its other widgets.
class OnlineStatusBar : public QObject {
    Q_OBJECT
  public:
    OnlineStatusBar(QStatusBar* bar, const Station& station);

    void ApplyCaptions();
    // Draws the clock and the indicators when they changed.
    void Render(const StationChanges& now);
    // The one-second timer's share.
    void ShowHeartbeat();
    // A message for the operator, kept until the next one.
    void ShowMessage(const QString& text);
    QString Message() const;

    QLabel* Indicator(int ecr) const { return indicators_[static_cast<size_t>(ecr)]; }

  private:
    const Station& station_;
    QLabel* dataOra_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* portProblem_ = nullptr;
    QLabel* onlineCaption_ = nullptr;
    std::array<QLabel*, 9> indicators_{};
    QLabel* heartbeat_ = nullptr;
    DrawnRevision drawn_;
    DrawnRevision drawnMonitor_;
};
