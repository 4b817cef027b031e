#pragma once

#include "DrawnRevision.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class Station;
struct StationChanges;

// Under the tabs: the title of a transfer, "Completion" with the item being
// read, and the two bars (the second only while programming).
class ProgressPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ProgressPanel(const Station& station, QWidget* parent = nullptr);

    void ApplyCaptions();
    // Draws the progress when it changed.
    void Render(const StationChanges& now);

  private:
    const Station& station_;
    QLabel* title_ = nullptr;
    QLabel* completion_ = nullptr;
    QLabel* item_ = nullptr;
    QProgressBar* bar1_ = nullptr;
    QProgressBar* bar2_ = nullptr;
    DrawnRevision drawn_;
};
