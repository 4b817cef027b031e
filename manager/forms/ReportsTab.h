#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class Station;

// "Reports": the memo the reports are laid out in, with "Save" and
// "Zeroize" under it.
class ReportsTab : public QWidget {
    Q_OBJECT
  public:
    explicit ReportsTab(const Station& station, QWidget* parent = nullptr);

    // The button texts and the receipt font of the memo.
    void ApplyCaptions();

  private:
    const Station& station_;
    QPlainTextEdit* reportWin_ = nullptr;
    QPushButton* saveRep_ = nullptr;
    QPushButton* zeroEcr_ = nullptr;
};
