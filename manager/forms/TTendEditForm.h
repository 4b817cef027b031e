#pragma once

#include <QWidget>

class EditGrid;
class QButtonGroup;
class QLabel;
class QLineEdit;
class Station;

// "Currencies Edit Form": the tenders of the register set while it uses
// foreign currencies. Created once, shown and hidden.
class TTendEditForm : public QWidget {
    Q_OBJECT
  public:
    static constexpr int Rows = 8;

    explicit TTendEditForm(Station& station, QWidget* parent = nullptr);

    void ShowForm();
    void Render();

    // Columns 1 description, 2 foreign currency, 3 exchange rate.
    QWidget* Field(int row, int column) const;
    QButtonGroup* DecimalsChoice(int row) const { return decimals_[row - 1]; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void Build();
    void ApplyCaptions();
    void FormInit();
    void FillPage();
    bool Validate(int row, int column);
    void DecimalsClicked(int row, int index);
    bool Busy() const;

    Station& station_;
    EditGrid* grid_ = nullptr;
    QLabel* labels_[Rows] = {};
    QWidget* decimalRows_[Rows] = {};
    QButtonGroup* decimals_[Rows] = {};
    QLabel* titles_[5] = {};
    bool closing_ = false;
    bool busyDrawn_ = false;
};
