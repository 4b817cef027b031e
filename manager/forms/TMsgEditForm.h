#pragma once

#include "edit/MsgEdit.h"

#include <QWidget>

#include <vector>

class EditGrid;
class KeyboardTarget;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class Station;

// "Messages Editing": header, trailer, message lines and cashier names in one
// list of fifteen visible lines. It edits a copy of the texts, written back
// into the image when the form is hidden. Created once, shown and hidden.
class TMsgEditForm : public QWidget {
    Q_OBJECT
  public:
    static constexpr int Rows = 15;

    explicit TMsgEditForm(Station& station, QWidget* parent = nullptr);

    void ShowForm();
    void Render();
    // The working copy into the image now, as hiding the form would: before
    // the window saves, programs or quits, so that what is on screen counts.
    void Flush();

    QLineEdit* Edit(int row) const;
    QLabel* Label(int row) const { return labels_[row - 1]; }
    QScrollBar* ScrollBar() const { return scroll_; }
    QPushButton* CenterButton() const { return center_; }
    int FirstEntry() const { return firstEntry_; }
    int CurrentRow() const;
    QLineEdit* KeyboardTarget() const { return keyboardTarget_; }
    // The program's one keyboard target, which this form sets as its fields
    // get the focus.
    void UseKeyboard(::KeyboardTarget* keyboard) { keyboard_ = keyboard; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void SetKeyboardTarget(QLineEdit* edit);
    void Build();
    void ApplyCaptions();
    void FormInit();
    void FillRows();
    bool StoreRow(int row);
    void WriteBackCopy();
    void KeyEntry(int row);
    void UpdateForm(int position);
    void CenterLine();
    bool Busy() const;

    Station& station_;
    EditGrid* grid_ = nullptr;
    QLabel* labels_[Rows] = {};
    QLabel* titles_[2] = {};
    QScrollBar* scroll_ = nullptr;
    QPushButton* center_ = nullptr;
    QLineEdit* keyboardTarget_ = nullptr;
    ::KeyboardTarget* keyboard_ = nullptr;
    std::vector<MsgEdit::Entry> entries_;
    int firstEntry_ = 1;
    bool busyDrawn_ = false;
};
