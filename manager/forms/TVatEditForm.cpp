/*
 * Edits the VAT rate of each code the model has, one row per code and a single rate column. The
 * constructor gives a model without a rate count eight codes, hooks the grid's check and Enter key
 * to this form, and builds all nine rows once. FillPage hides the rows past VatEdit::LastCode and
 * fills the rest from the image's VatRates, indexed by row number. Validate passes a row's text to
 * VatEdit::Commit and, when Settle accepts the outcome, shows the rate again as it was stored.
 */
#include "TVatEditForm.h"

#include "EditGrid.h"
#include "StationText.h"
#include "common/CaptionIndex.h"
#include "edit/VatEdit.h"
#include "engine/Station.h"
#include "image/EcrConfigImage.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TVatEditForm::TVatEditForm(Station& station, QWidget* parent)
    : GridEditForm(station, "VatEditForm", Rows, 1, parent) {
    // A model that has not said how many rates it has gets the usual eight;
    // like every other change of the image, it is one to save.
    EcrConfigImage& image = station_.image();
    if (image.Model.VatCount == 0) {
        image.Model.VatCount = 8;
        image.Modified = true;
        ImageEditedHere();
    }
    // The grid's check of a cell comes here; only the row counts, since the form has one column.
    grid_->validate = [this](int row, int) { return Validate(row); };
    grid_->enterKey = [this](int row, int) {
        // Enter moves down only among the shown codes; on the last code the cursor stays where it
        // is.
        if (row < VatEdit::LastCode(station_.image().Model)) grid_->Focus(row + 1, 1);
    };
    Build();
}

void TVatEditForm::Build() {
    auto* layout = new QGridLayout(this);
    AddTitles(layout, titles_);
    // All nine rows exist from the start; FillPage hides those past the model's last code, so a
    // model with fewer codes needs no rebuild.
    for (int row = 1; row <= Rows; ++row) {
        labels_[row - 1] = new QLabel(QString::number(row));
        layout->addWidget(labels_[row - 1], row, 0);
        auto* edit = new QLineEdit;
        edit->setMaxLength(VatEdit::Width);
        PlaceField(layout, row, 1, edit, "Price");
    }
}

QLineEdit* TVatEditForm::Field(int row) const {
    return LineEdit(row, 1);
}

void TVatEditForm::ApplyCaptions() {
    using namespace CaptionIndex;
    setWindowTitle(FromStation(station_.Caption(VatEditingTitle)));
    titles_[0]->setText(FromStation(station_.Caption(VatCodeColumn)));
    titles_[1]->setText(FromStation(station_.Caption(VatRate)));
}

void TVatEditForm::FormInit() {
    ResetGrid();
    FillPage();
}

void TVatEditForm::FillPage() {
    const EcrConfigImage& image = station_.image();
    const int last = VatEdit::LastCode(image.Model);
    for (int row = 1; row <= Rows; ++row) {
        const bool shown = row <= last;
        labels_[row - 1]->setVisible(shown);
        ShowRow(row, shown);
        if (shown) grid_->Show(row, 1, FromStation(VatEdit::ShownRate(image.VatRates[row])));
    }
    // A current row that is now hidden moves to the last shown one, for example from row 9 to row
    // 6; with no code shown it is left where it was.
    if (last >= 1 && grid_->Row() > last) grid_->SetCurrent(last, 1);
}

bool TVatEditForm::Validate(int row) {
    // Hidden rows and a form that is closing are never checked, so they cannot hold the cursor.
    if (closing_ || row > VatEdit::LastCode(station_.image().Model)) return true;
    const std::optional<std::string> text = FieldText(Field(row));
    // A field with no text to read counts as Invalid, and Settle decides whether the row may be
    // left.
    if (!Settle(text ? VatEdit::Commit(station_.image(), row, *text) : EditOutcome::Invalid))
        return false;
    // The field is rewritten from the stored rate, so it shows what was kept rather than what was
    // typed.
    grid_->Show(row, 1, FromStation(VatEdit::ShownRate(station_.image().VatRates[row])));
    return true;
}
