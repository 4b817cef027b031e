/*
 * Department editing grid: one row per department, with description, price, VAT code, entry limit
 * and single-item columns under a number column. The constructor routes the grid's validate,
 * entered and enter-key callbacks to this form and builds the widgets. FormInit resets the grid,
 * sets the captions and fills the page from the station's image. Validate commits each field into
 * the image through DeptEdit, and the image's model decides how many rows and whether the
 * entry-limit column show.
 */
#include "TDeptEditForm.h"

#include "EditGrid.h"
#include "ReceiptFont.h"
#include "StationText.h"
#include "common/CaptionIndex.h"
#include "edit/DeptEdit.h"
#include "engine/Station.h"
#include "image/EcrConfigImage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

using namespace DeptEdit;

// Object names are taken at column - 1, so each column number must lie between 1 and 5.
const char* const kFieldNames[] = {"Descr", "Price", "Md", "Code", "Si"};

} // namespace

TDeptEditForm::TDeptEditForm(Station& station, QWidget* parent)
    : GridEditForm(station, "DeptEditForm", Rows, Columns, parent) {
    grid_->validate = [this](int row, int column) { return Validate(row, column); };
    grid_->entered = [this](int row, int column) { FieldEntered(row, column); };
    grid_->enterKey = [this](int row, int column) { KeyEntry(row, column); };
    Build();
}

void TDeptEditForm::Build() {
    auto* layout = new QGridLayout(this);
    AddTitles(layout, titles_);
    const QFont descriptionFont = ReceiptFont(station_.defaults().receiptFontName);
    for (int row = 1; row <= Rows; ++row) {
        labels_[row - 1] = new QLabel(QString::number(row));
        layout->addWidget(labels_[row - 1], row, 0);
        for (int column = 1; column <= Columns; ++column) {
            QWidget* field = nullptr;
            // The single-item column is a check box; every other column is a line edit cut to the
            // model's field width.
            if (column == SingleItem) {
                field = NewCheckBox(row, column);
            } else {
                auto* edit = new QLineEdit;
                edit->setMaxLength(Rule(column, station_.image().Model).width);
                // Descriptions use the receipt font, so they read as they will print.
                if (column == Description) edit->setFont(descriptionFont);
                field = edit;
            }
            PlaceField(layout, row, column, field, kFieldNames[column - 1]);
        }
    }
    // A smaller department count leaves the rows packed at the top.
    layout->setRowStretch(Rows + 1, 1);
}

void TDeptEditForm::ApplyCaptions() {
    namespace C = CaptionIndex;
    const int captions[] = {C::DeptNumber, C::Description, C::Price,
                            C::VatCode,    C::EntryLimit,  C::SingleItem};
    setWindowTitle(FromStation(station_.Caption(C::DeptEditingTitle)));
    for (int c = 0; c < 6; ++c)
        titles_[c]->setText(FromStation(station_.Caption(captions[c])));
    // The entry-limit title shows only for models that have entry limits.
    titles_[EntryLimit]->setVisible(station_.image().Model.EntryLimitEnabled);
}

void TDeptEditForm::FormInit() {
    ResetGrid();
    ApplyCaptions();
    FillPage();
}

void TDeptEditForm::FillPage() {
    const EcrConfigImage& image = station_.image();
    // Rows after the model's last department are hidden and not filled.
    const int last = LastDept(image.Model);
    // The title with its column, which the model may switch under the open form.
    titles_[EntryLimit]->setVisible(image.Model.EntryLimitEnabled);
    for (int row = 1; row <= Rows; ++row) {
        const bool shown = row <= last;
        labels_[row - 1]->setVisible(shown);
        ShowRow(row, shown);
        if (!shown) continue;
        for (int column : {Description, Price, VatCode, EntryLimit})
            grid_->Show(row, column, FromStation(Shown(image, row, column)));
        // Without entry limits the column is neither shown nor validated.
        grid_->Field(row, EntryLimit)->setVisible(image.Model.EntryLimitEnabled);
        // Departments is indexed by the 1-based row number.
        grid_->Show(row, SingleItem, image.Departments[row].SingleItem != 0);
    }
    // A cursor left on a row now hidden moves to the last department, keeping its column; with no
    // departments it stays put.
    if (last >= 1 && grid_->Row() > last) grid_->SetCurrent(last, grid_->Column());
}

bool TDeptEditForm::Validate(int row, int column) {
    // While closing, and on hidden rows, a field is accepted without being written, so leaving the
    // form is never blocked.
    if (closing_ || row > LastDept(station_.image().Model)) return true;
    if (column == EntryLimit && !station_.image().Model.EntryLimitEnabled) return true;
    const std::optional<std::string> text = FieldText(grid_->Field(row, column));
    // A field with no text fit for the registers settles as Invalid; otherwise Commit writes it
    // into the image and Settle's result is what the grid gets.
    return Settle(text ? Commit(station_.image(), row, column, *text) : EditOutcome::Invalid);
}

void TDeptEditForm::FieldEntered(int row, int column) {
    grid_->SetCurrent(row, column);
    // Only the description column becomes the keyboard target; every other column clears it.
    SetKeyboardTarget(column == Description ? LineEdit(row, column) : nullptr);
}

void TDeptEditForm::KeyEntry(int row, int column) {
    // Enter moves down the same column; on the last department the focus stays where it is.
    if (row < LastDept(station_.image().Model)) grid_->Focus(row + 1, column);
}
