#pragma once

#include "edit/KeyboardLayout.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class KeyboardTarget;
class QPushButton;
class Station;

// The on-screen keyboard: keys for the characters of the registers' set that
// a PC keyboard lacks, typed into the field of an editing form that last had
// the focus. Created once, shown and hidden.
class TKeyboardForm : public QWidget {
    Q_OBJECT
  public:
    static constexpr int Keys = 77;

    TKeyboardForm(Station& station, KeyboardTarget& target, QWidget* parent = nullptr);

    void ShowForm();

    // Key 1 to 77, and 78 the space bar.
    QPushButton* Key(int n) const { return keys_[n - 1]; }
    QLineEdit* Mirror() const { return edit1_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void Build();
    void CopyTarget();
    void Type(char key);

    Station& station_;
    KeyboardTarget& target_;
    KeyboardLayout layout_{};
    QPushButton* keys_[Keys + 1] = {};
    QLineEdit* edit1_ = nullptr;
    // The field and the text the mirror was last copied from or wrote.
    QPointer<QLineEdit> mirrored_;
    QString mirroredText_;
};
