#pragma once

#include <QLineEdit>
#include <QPointer>

// The description or message field the on-screen keyboard types into: the
// one that last got the focus in an editing form. One for the whole program;
// a field that goes away takes itself out.
class KeyboardTarget {
  public:
    void Set(QLineEdit* edit) { edit_ = edit; }
    QLineEdit* Get() const { return edit_; }

  private:
    QPointer<QLineEdit> edit_;
};
