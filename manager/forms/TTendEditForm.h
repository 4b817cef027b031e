#pragma once

#include "GridEditForm.h"

class QButtonGroup;
class QLabel;

// "Currencies Edit Form": the tenders of the register set while it uses
// foreign currencies. Created once, shown and hidden. Its fields are columns
// 1 description, 2 foreign currency, 3 exchange rate.
class TTendEditForm : public GridEditForm {
    Q_OBJECT
  public:
    static constexpr int Rows = 8;

    explicit TTendEditForm(Station& station, QWidget* parent = nullptr);

    QButtonGroup* DecimalsChoice(int row) const { return decimals_[row - 1]; }

  private:
    void Build();
    // Once, when the form is made: showing it again only gives it the focus.
    void SetCaptions();
    void FormInit() override;
    void FillPage() override;
    bool Validate(int row, int column);
    void DecimalsClicked(int row, int index);

    QLabel* labels_[Rows] = {};
    QWidget* decimalRows_[Rows] = {};
    QButtonGroup* decimals_[Rows] = {};
    QLabel* titles_[5] = {};
};
