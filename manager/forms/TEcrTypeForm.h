#pragma once

#include "ShownImage.h"

#include <QWidget>

class EditGrid;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Station;

// "ECR Type Selection": the model parameters that size the other editing
// forms. Every validation stores what is valid and saves the start-up
// defaults, so the parameters outlive the run. The open form follows the
// image, which a read or a loaded file sets anew. Created once, shown and
// hidden.
class TEcrTypeForm : public QWidget {
    Q_OBJECT
  public:
    explicit TEcrTypeForm(Station& station, QWidget* parent = nullptr);

    void ShowForm();
    void Render();
    // Before a transfer or a save starts: the count being typed is stored
    // as if it were left; false when it is wrong.
    bool CommitTyped();

    // The four counts, in the order of the rules (DepNo, PluNo, VatNo, CurrNo).
    QLineEdit* CountEdit(int field) const;
    QButtonGroup* LineLenChoice() const { return prLen_; }
    QButtonGroup* EntryLimitChoice() const { return limit_; }
    QButtonGroup* BarCodeChoice() const { return ean_; }
    QCheckBox* CurrenciesBox() const { return valuPres_; }
    QCheckBox* TotalKeyBox() const { return checkBox1_; }
    QLineEdit* FontEdit() const { return edit1_; }
    // What the font dialog gives back when it is confirmed.
    void SetReceiptFont(const QString& family);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void Build();
    void ApplyCaptions();
    void FormInit();
    // The fields from the image; a count being typed stays as it is when
    // keepTyped is set (not at a fresh show).
    void Fill(bool keepTyped);
    bool Validate();
    void TotalKeyClicked(bool on);
    void ApplyBusy(bool busy);
    void ChooseFont();

    Station& station_;
    EditGrid* grid_ = nullptr;
    QButtonGroup* prLen_ = nullptr;
    QButtonGroup* limit_ = nullptr;
    QButtonGroup* ean_ = nullptr;
    QCheckBox* valuPres_ = nullptr;
    QCheckBox* checkBox1_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QPushButton* button1_ = nullptr;
    QGroupBox* groups_[5] = {};
    QGroupBox* limitBox_ = nullptr;
    QGroupBox* eanBox_ = nullptr;
    QLabel* countLabels_[4] = {};
    QLabel* note_[2] = {};
    QLabel* fontLabel_ = nullptr;
    bool busyDrawn_ = false;
    ShownImage shownImage_;
};
