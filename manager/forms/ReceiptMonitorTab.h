#pragma once

#include "DrawnRevision.h"

#include <QWidget>

#include <array>

class QLabel;
class QListWidget;
class Station;
struct StationChanges;

// "Monitor ECR 1-4" or "Monitor ECR 5-8": the receipt lines of four
// registers, each list under its heading.
class ReceiptMonitorTab : public QWidget {
    Q_OBJECT
  public:
    static constexpr int EcrsPerTab = 4;

    ReceiptMonitorTab(const Station& station, int firstEcr, QWidget* parent = nullptr);

    // The headings and the receipt font.
    void ApplyCaptions();
    // Draws the lists when the receipts changed.
    void Render(const StationChanges& now);

    // Register ecr's list; null when it is not on this tab.
    QListWidget* ReceiptList(int ecr) const;

  private:
    void DrawList(int ecr);

    const Station& station_;
    const int firstEcr_;
    std::array<QLabel*, EcrsPerTab> headings_{};
    std::array<QListWidget*, EcrsPerTab> lists_{};
    DrawnRevision drawn_;
};
