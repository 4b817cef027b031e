#pragma once

#include "GridEditForm.h"

class QLabel;

// "Departments Editing": up to sixteen departments on one page, each field
// written into the image as it is left. Created once, shown and hidden.
class TDeptEditForm : public GridEditForm {
    Q_OBJECT
  public:
    static constexpr int Rows = 16;

    explicit TDeptEditForm(Station& station, QWidget* parent = nullptr);

    // Column titles, 0 the department number.
    QLabel* Title(int column) const { return titles_[column]; }

  private:
    void Build();
    void ApplyCaptions() override;
    void FormInit() override;
    void FillPage() override;
    bool Validate(int row, int column);
    void FieldEntered(int row, int column);
    void KeyEntry(int row, int column);

    QLabel* labels_[Rows] = {};
    QLabel* titles_[6] = {};
};
