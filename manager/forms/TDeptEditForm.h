#pragma once

#include <QWidget>

class EditGrid;
class KeyboardTarget;
class QLabel;
class QLineEdit;
class Station;

// "Departments Editing": up to sixteen departments on one page, each field
// written into the image as it is left. Created once, shown and hidden.
class TDeptEditForm : public QWidget {
    Q_OBJECT
  public:
    static constexpr int Rows = 16;

    explicit TDeptEditForm(Station& station, QWidget* parent = nullptr);

    void ShowForm();
    void Render();

    QWidget* Field(int row, int column) const;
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
    bool Busy() const;

    Station& station_;
    EditGrid* grid_ = nullptr;
    QLabel* labels_[Rows] = {};
    QLabel* titles_[6] = {};
    QLineEdit* keyboardTarget_ = nullptr;
    ::KeyboardTarget* keyboard_ = nullptr;
    bool closing_ = false;
    bool busyDrawn_ = false;
};
