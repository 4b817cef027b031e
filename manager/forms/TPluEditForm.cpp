/*
 * Shows the image's PLU table fifteen rows a page in a GridEditForm grid, with a panel button per
 * row and a vertical scroll bar whose value is the first PLU on the page. Each field is committed
 * as it is left through Validate. Moving the page, clicking a panel or pressing the grid's enter
 * key in the last row first makes the grid leave the current field. FillPage redraws the page from
 * firstPlu_ and the model's PLU count, and only the lit panel of the current row is enabled to
 * send its PLU.
 */
#include "TPluEditForm.h"

#include "EditGrid.h"
#include "ReceiptFont.h"
#include "StationText.h"
#include "common/CaptionIndex.h"
#include "edit/PluEdit.h"
#include "engine/Station.h"
#include "image/EcrConfigImage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace {

using namespace PluEdit;

// The highest PLU a panel sends or a field validates: the register's table.
constexpr int kLastEditablePlu = 3500;

// Object names per grid column, indexed by column minus one.
const char* const kFieldNames[] = {"Descr", "Price", "Md", "Code", "Op", "Si"};

} // namespace

TPluEditForm::TPluEditForm(Station& station, QWidget* parent)
    : GridEditForm(station, "PluEditForm", Rows, Columns, parent) {
    grid_->validate = [this](int row, int column) { return Validate(row, column); };
    grid_->entered = [this](int row, int column) { FieldEntered(row, column); };
    grid_->enterKey = [this](int row, int column) { KeyEntry(row, column); };
    Build();
}

void TPluEditForm::Build() {
    auto* layout = new QGridLayout(this);
    AddTitles(layout, titles_);
    const QFont descriptionFont = ReceiptFont(station_.defaults().receiptFontName);
    for (int row = 1; row <= Rows; ++row) {
        auto* panel = new QPushButton;
        panel->setObjectName(QString("Panel%1").arg(row));
        // With no focus policy, a click leaves the keyboard focus in the field being typed.
        panel->setFocusPolicy(Qt::NoFocus);
        connect(panel, &QPushButton::clicked, this, [this, row] { PluClick(row); });
        panels_[row - 1] = panel;
        layout->addWidget(panel, row, 0);
        for (int column = 1; column <= Columns; ++column) {
            QWidget* field = nullptr;
            if (column == Open || column == SingleItem) {
                field = NewCheckBox(row, column);
            } else {
                auto* edit = new QLineEdit;
                const int width = Rule(column, station_.image().Model).width;
                edit->setMaxLength(width);
                if (column == Description) edit->setFont(descriptionFont);
                // A whole bar code or price shows without scrolling the edit.
                if (column == Price || column == BarCode)
                    edit->setMinimumWidth(
                        edit->fontMetrics().horizontalAdvance(QString(width, '8')) + 16);
                // Typing in a price makes that row current and lights its panel.
                if (column == Price)
                    connect(edit, &QLineEdit::textEdited, this,
                            [this, row] { FieldEntered(row, Price); });
                field = edit;
            }
            PlaceField(layout, row, column, field, kFieldNames[column - 1]);
        }
    }
    scroll_ = new QScrollBar(Qt::Vertical);
    scroll_->setObjectName("ScrollBar1");
    scroll_->setSingleStep(1);
    scroll_->setPageStep(10);
    connect(scroll_, &QScrollBar::valueChanged, this, &TPluEditForm::UpdateForm);
    // Rows hidden at the end of the table leave the others packed at the top,
    // and the scroll bar its height.
    layout->addWidget(scroll_, 1, 7, Rows + 1, 1);
    layout->setRowStretch(Rows + 1, 1);
}

void TPluEditForm::ApplyCaptions() {
    namespace C = CaptionIndex;
    const int captions[] = {C::PluNumber, C::Description, C::Price,     C::MajorDept,
                            C::BarCode,   C::OpenPrice,   C::SingleItem};
    setWindowTitle(FromStation(station_.Caption(C::PluEditingTitle)));
    for (int c = 0; c < 7; ++c)
        titles_[c]->setText(FromStation(station_.Caption(captions[c])));
    // The open-price column is never shown, so neither is its title.
    titles_[Open]->setVisible(false);
    ModelTitles();
}

// Set with the fields, so that they agree after the model changed under the
// open form.
void TPluEditForm::ModelTitles() {
    namespace C = CaptionIndex;
    const EcrModel& model = station_.image().Model;
    // The third column holds VAT codes or major departments, depending on the model.
    titles_[MajorDept]->setText(
        FromStation(station_.Caption(ThirdColumnIsVat(model) ? C::VatCode : C::MajorDept)));
    titles_[BarCode]->setVisible(model.BarCodeEnabled);
}

void TPluEditForm::FormInit() {
    // A fresh show starts at PLU 1.
    firstPlu_ = 1;
    ResetGrid();
    // A fresh show asks for the target registers again before a PLU goes out.
    station_.selection().targetsChosen = false;
    ApplyCaptions();
    FillPage();
}

void TPluEditForm::FollowCount() {
    // At least 1, so the scroll range is never empty even when the model has no PLUs.
    const int last = std::max(1, LastPlu(station_.image().Model));
    // Example: the page starts at 300 and the model now has 200 PLUs, so the page moves to 200.
    firstPlu_ = std::clamp(firstPlu_, 1, last);
    // Blocked so that setting the value does not run UpdateForm, which would leave the current
    // field and refill the page again.
    const QSignalBlocker blocker(scroll_);
    scroll_->setRange(1, last);
    scroll_->setValue(firstPlu_);
}

void TPluEditForm::FillPage() {
    FollowCount();
    ModelTitles();
    const EcrConfigImage& image = station_.image();
    // Here last is not raised to 1, so with no PLUs every row is hidden.
    const int last = LastPlu(image.Model);
    for (int row = 1; row <= Rows; ++row) {
        const int plu = firstPlu_ + row - 1;
        // Example: with 200 PLUs and the page at 190, rows 1 to 11 show PLUs 190 to 200 and rows
        // 12 to 15 are hidden.
        const bool shown = plu <= last;
        panels_[row - 1]->setVisible(shown);
        ShowRow(row, shown);
        if (!shown) continue;
        Unhighlight(row);
        for (int column : {Description, Price, MajorDept, BarCode})
            grid_->Show(row, column, FromStation(Shown(image, plu, column)));
        grid_->Field(row, BarCode)->setVisible(image.Model.BarCodeEnabled);
        // The open-price box of every shown row is cleared, disabled and hidden.
        QCheckBox* open = CheckBox(row, Open);
        open->setEnabled(false);
        open->setVisible(false);
        LineEdit(row, Price)->setReadOnly(grid_->ReadOnly());
        grid_->Show(row, Open, false);
        grid_->Show(row, SingleItem, image.Plus[plu].SingleItem != 0);
    }
    // In the same example rowsLeft is 11, so a current row of 14 moves to 11. With no PLUs, row 1
    // is kept and nothing is lit.
    const int rowsLeft = last - firstPlu_ + 1;
    int row = grid_->Row();
    if (rowsLeft < row) row = std::max(1, rowsLeft);
    grid_->SetCurrent(row, grid_->Column());
    if (isVisible() && rowsLeft >= 1) Highlight(row);
}

void TPluEditForm::Highlight(int row) {
    // Disabled panels are already plain, so only enabled ones need clearing.
    for (int r = 1; r <= Rows; ++r)
        if (r != row && panels_[r - 1]->isEnabled()) Unhighlight(r);
    // While busy or read-only, every panel stays plain and none can send.
    if (Busy() || grid_->ReadOnly()) return;
    QPushButton* panel = panels_[row - 1];
    panel->setText(QString::number(firstPlu_ + row - 1) + " " +
                   FromStation(station_.Caption(CaptionIndex::TxPlu)));
    panel->setFlat(false);
    // Enabled only while lit, so a click can send this row's PLU.
    panel->setEnabled(true);
}

void TPluEditForm::Unhighlight(int row) {
    QPushButton* panel = panels_[row - 1];
    panel->setText(QString::number(firstPlu_ + row - 1));
    panel->setFlat(true);
    panel->setEnabled(false);
}

bool TPluEditForm::Validate(int row, int column) {
    const int plu = firstPlu_ + row - 1;
    // A row beyond the model's PLUs is no field (the count shrank under it).
    if (closing_ || plu > std::min(LastPlu(station_.image().Model), kLastEditablePlu)) return true;
    // The panel goes plain while the field is checked; FieldEntered lights a row again when it is
    // entered.
    Unhighlight(row);
    const std::optional<std::string> text = FieldText(grid_->Field(row, column));
    const EditOutcome outcome =
        text ? Commit(station_.image(), plu, column, *text) : EditOutcome::Invalid;
    // A stored price clears and disables the open-price box of the row.
    if (outcome == EditOutcome::Stored && column == Price) {
        QCheckBox* open = CheckBox(row, Open);
        open->setChecked(false);
        open->setEnabled(false);
    }
    return Settle(outcome);
}

void TPluEditForm::FieldEntered(int row, int column) {
    grid_->SetCurrent(row, column);
    Highlight(row);
    SetKeyboardTarget(column == Description ? LineEdit(row, column) : nullptr);
}

void TPluEditForm::KeyEntry(int row, int column) {
    const int plu = firstPlu_ + row - 1;
    // At or past the last editable PLU, Enter does nothing, because no row or page follows.
    if (plu >= std::min(LastPlu(station_.image().Model), kLastEditablePlu)) return;
    if (row < Rows) {
        grid_->Focus(row + 1, column);
        return;
    }
    // In the last row the page moves on by one PLU through UpdateForm, so row 15 then holds the
    // next PLU: from page 1, Enter on PLU 15 shows PLU 16 there. If the field is wrong, the page
    // stays and the focus returns to the same PLU.
    scroll_->setValue(firstPlu_ + 1);
    grid_->SetCurrent(Rows, column);
    grid_->Focus(Rows, column);
}

// The scroll bar takes no focus, so moving the page is the operator leaving
// the field being typed: it is checked and stored first, and a wrong one
// keeps the page where it is.
void TPluEditForm::UpdateForm(int position) {
    if (position == firstPlu_) return;
    // A wrong field puts the bar back without a second UpdateForm call.
    if (!grid_->LeaveCurrent()) {
        const QSignalBlocker blocker(scroll_);
        scroll_->setValue(firstPlu_);
        return;
    }
    firstPlu_ = position;
    FillPage();
    // The focus stays on the same row and column, which now hold another PLU.
    grid_->Focus(grid_->Row(), grid_->Column());
}

void TPluEditForm::PluClick(int row) {
    // Leaving first stores the field being typed, so the PLU sent includes it.
    if (!grid_->LeaveCurrent() || Busy()) return;
    QPushButton* panel = panels_[row - 1];
    panel->setDown(true);
    // repaint paints at once, so the pressed look shows while SendPlu runs.
    panel->repaint();
    station_.SendPlu(firstPlu_ + row - 1);
    panel->setDown(false);
}
