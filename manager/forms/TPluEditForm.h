#pragma once

#include <QWidget>

class EditGrid;
class KeyboardTarget;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class Station;

// "Plu Editing": fifteen PLUs a page over the image's PLU table. Every valid
// field goes into the image as it is left; the panel of the current row sends
// that one PLU to the registers. Created once, shown and hidden.
class TPluEditForm : public QWidget {
    Q_OBJECT
  public:
    static constexpr int Rows = 15;

    explicit TPluEditForm(Station& station, QWidget* parent = nullptr);

    // The menu item: shows the form unless it is shown already, then its captions.
    void ShowForm();
    // Follows a transfer starting or ending (read-only meanwhile).
    void Render();

    int FirstPlu() const { return firstPlu_; }
    // The row of the field that has, or last had, the focus.
    int CurrentRow() const;
    QWidget* Field(int row, int column) const;
    QPushButton* Panel(int row) const { return panels_[row - 1]; }
    QScrollBar* ScrollBar() const { return scroll_; }
    // The description edit the on-screen keyboard types into, if any.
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
    void FillPage();
    bool Validate(int row, int column);
    void FieldEntered(int row, int column);
    void KeyEntry(int row, int column);
    void UpdateForm(int position);
    void PluClick(int row);
    void Highlight(int row);
    void Unhighlight(int row);
    bool Busy() const;

    Station& station_;
    EditGrid* grid_ = nullptr;
    QPushButton* panels_[Rows] = {};
    QLabel* titles_[7] = {};
    QScrollBar* scroll_ = nullptr;
    QLineEdit* keyboardTarget_ = nullptr;
    ::KeyboardTarget* keyboard_ = nullptr;
    int firstPlu_ = 1;
    bool closing_ = false;
    bool busyDrawn_ = false;
};
