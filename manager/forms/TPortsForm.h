#pragma once

#include <QWidget>

#include <array>

class QButtonGroup;
class QLabel;
class QLineEdit;
class Station;

// "Ports and BAUD Rate Selection": per register the port name and one of
// four baud rates. The settings are taken over (written to "Ports.txt" and
// the links reopened) when the window stops being the active one.
class TPortsForm : public QWidget {
    Q_OBJECT
  public:
    explicit TPortsForm(Station& station, QWidget* parent = nullptr);

    // Draws the station's ports model; shows or raises the window as it says.
    void Render();

    QLineEdit* Porta(int ecr) const { return porta_[static_cast<size_t>(ecr)]; }
    QButtonGroup* Baud(int ecr) const { return baud_[static_cast<size_t>(ecr)]; }

  public slots:
    void SavePorts();

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    Station& station_;
    std::array<QLineEdit*, 9> porta_{};
    std::array<QButtonGroup*, 9> baud_{};
    QLabel* ecrHeading_ = nullptr;
    QLabel* portHeading_ = nullptr;
    QLabel* baudHeading_ = nullptr;
    uint64_t raisedFor_ = 0;
    bool saving_ = false;
};
