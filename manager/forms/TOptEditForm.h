#pragma once

#include "ShownImage.h"

#include <QWidget>

class EditGrid;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class Station;

// "General Option Editing": the bits of the printer options word as boxes
// and choices, stored when the form closes; the three numbers stored as
// they are left. The open form follows the image (a read, a loaded file).
// Created once, shown and hidden.
class TOptEditForm : public QWidget {
    Q_OBJECT
  public:
    explicit TOptEditForm(Station& station, QWidget* parent = nullptr);

    void ShowForm();
    void Render();
    // Before a transfer or a save starts: the number being typed is stored
    // as if it were left; false when it is wrong.
    bool CommitTyped();

    // The box of bit n of the options word (2, 3, 6, 7, 8 to 15).
    QCheckBox* BitBox(int bit) const { return boxes_[bit]; }
    QButtonGroup* BaudChoice() const { return baud_; }
    QButtonGroup* HeadLineChoice() const { return headLine_; }
    QCheckBox* DisplayTimeBox() const { return dispTime_; }
    // 1 preset discount, 2 preset mark-up, 3 enabled cashiers.
    QLineEdit* NumberEdit(int field) const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void Build();
    void ApplyCaptions();
    // The controls from the image; a number being typed stays as it is when
    // keepTyped is set (not at a fresh show).
    void FormInit(bool keepTyped = true);
    bool ValidateNumber(int field);
    bool Busy() const;

    Station& station_;
    EditGrid* grid_ = nullptr;
    QCheckBox* boxes_[16] = {};
    QButtonGroup* baud_ = nullptr;
    QButtonGroup* headLine_ = nullptr;
    QCheckBox* sconti_ = nullptr;
    QCheckBox* magg_ = nullptr;
    QCheckBox* dispTime_ = nullptr;
    QLabel* numberLabels_[3] = {};
    QGroupBox* groups_[7] = {};
    QWidget* body_ = nullptr;
    bool busyDrawn_ = false;
    ShownImage shownImage_;
};
