#pragma once

#include "GridEditForm.h"

class QLabel;

// "VAT Rates Editing": one percentage per VAT code, as many codes as the
// model has. Created once, shown and hidden.
class TVatEditForm : public GridEditForm {
    Q_OBJECT
  public:
    static constexpr int Rows = 9;

    explicit TVatEditForm(Station& station, QWidget* parent = nullptr);

    QLineEdit* Field(int row) const;

  private:
    void Build();
    void ApplyCaptions() override;
    void FormInit() override;
    void FillPage() override;
    bool Validate(int row);

    QLabel* labels_[Rows] = {};
    QLabel* titles_[2] = {};
};
