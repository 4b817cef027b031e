#pragma once

#include "DrawnRevision.h"

#include <QWidget>

#include <array>
#include <cstddef>

class QCheckBox;
class QLabel;
class QListWidget;
class Station;
struct StationChanges;

// "RS232 Monitor": the status lines of the links, the byte log and its
// switch, and the switch of the receipt copy "Salva immagine scontrino".
class Rs232MonitorTab : public QWidget {
    Q_OBJECT
  public:
    explicit Rs232MonitorTab(const Station& station, QWidget* parent = nullptr);

    // Draws the value lines and the byte log when they changed.
    void Render(const StationChanges& now);

    // Value label 1 to 10.
    QLabel* MonitorValue(int line) const { return values_[static_cast<size_t>(line)]; }

  signals:
    // The operator ticked or cleared a box; the station decides what follows.
    void LogRxTxToggled(bool on);
    void SaveReceiptsToggled(bool on);

  private:
    void DrawValues();
    void DrawByteLog();

    const Station& station_;
    std::array<QLabel*, 11> values_{};
    QCheckBox* logRxTx_ = nullptr;
    QCheckBox* saveReceipts_ = nullptr;
    QListWidget* byteLog_ = nullptr;
    size_t byteLogLines_ = 0;
    DrawnRevision valuesDrawn_;
    DrawnRevision byteLogDrawn_;
};
