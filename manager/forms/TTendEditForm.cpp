/*
 * Shows the image's tenders, up to eight rows, with description, foreign-currency and
 * exchange-rate fields in the GridEditForm grid and a group of decimals radios beside each row.
 * Grid fields are committed as they are left through Validate, while a decimals click is committed
 * at once by DecimalsClicked. FillPage draws as many rows as the model's tender count allows and
 * hides the rest.
 */
#include "TTendEditForm.h"

#include "EditGrid.h"
#include "StationText.h"
#include "common/CaptionIndex.h"
#include "edit/TendEdit.h"
#include "engine/Station.h"
#include "image/EcrConfigImage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

using namespace TendEdit;

// Object names per grid column, indexed by column minus one.
const char* const kFieldNames[] = {"Descr", "Si", "Price"};

} // namespace

// The decimals are radio buttons stored as they are clicked; the grid holds
// the three fields that are left like edits.
TTendEditForm::TTendEditForm(Station& station, QWidget* parent)
    : GridEditForm(station, "TendEditForm", Rows, 3, parent) {
    grid_->validate = [this](int row, int column) { return Validate(row, column); };
    grid_->enterKey = [this](int row, int column) {
        // Enter moves down only while another tender row follows; in the model's last row it does
        // nothing.
        if (row < LastTender(station_.image().Model)) grid_->Focus(row + 1, column);
    };
    Build();
    SetCaptions();
}

void TTendEditForm::Build() {
    auto* layout = new QGridLayout(this);
    AddTitles(layout, titles_);
    for (int row = 1; row <= Rows; ++row) {
        labels_[row - 1] = new QLabel(QString::number(row));
        layout->addWidget(labels_[row - 1], row, 0);
        // Grid columns run from Description to Rate; the decimals group sits in layout column
        // Decimals, outside the grid.
        for (int column = Description; column <= Rate; ++column) {
            QWidget* field = nullptr;
            if (column == Foreign) {
                field = NewCheckBox(row, Foreign);
            } else {
                auto* edit = new QLineEdit;
                edit->setMaxLength(Rule(column).width);
                field = edit;
            }
            PlaceField(layout, row, column, field, kFieldNames[column - 1]);
        }
        auto* radios = new QWidget;
        radios->setObjectName(QString("Decim%1").arg(row));
        auto* radioLayout = new QHBoxLayout(radios);
        radioLayout->setContentsMargins(0, 0, 0, 0);
        // Ids 0 to 3 are the decimals count itself, which DecimalsClicked passes on as text.
        decimals_[row - 1] = new QButtonGroup(radios);
        for (int i = 0; i <= 3; ++i) {
            auto* radio = new QRadioButton(QString::number(i));
            decimals_[row - 1]->addButton(radio, i);
            radioLayout->addWidget(radio);
        }
        connect(decimals_[row - 1], &QButtonGroup::idClicked, this,
                [this, row](int index) { DecimalsClicked(row, index); });
        decimalRows_[row - 1] = radios;
        layout->addWidget(radios, row, Decimals);
    }
}

void TTendEditForm::SetCaptions() {
    namespace C = CaptionIndex;
    auto caption = [this](int n) { return FromStation(station_.Caption(n)); };
    setWindowTitle(caption(C::CurrenciesFormTitle));
    const int captions[] = {C::TenderNumber, C::Description, C::ForeignCurrency, C::ExchangeRate,
                            C::DecimalsTitle};
    for (int c = 0; c < 5; ++c)
        titles_[c]->setText(caption(captions[c]));
    // The hint goes on every rate field, whether the row is shown or hidden.
    for (int row = 1; row <= Rows; ++row)
        grid_->Field(row, Rate)->setToolTip(caption(C::ExchangeRateHint));
}

void TTendEditForm::FormInit() {
    ResetGrid();
    FillPage();
}

void TTendEditForm::FillPage() {
    const EcrConfigImage& image = station_.image();
    const int last = LastTender(image.Model);
    for (int row = 1; row <= Rows; ++row) {
        const bool shown = row <= last;
        labels_[row - 1]->setVisible(shown);
        decimalRows_[row - 1]->setVisible(shown);
        // Decimals cannot be clicked while the last drawn state is busy.
        decimalRows_[row - 1]->setEnabled(!busyDrawn_);
        ShowRow(row, shown);
        if (!shown) continue;
        for (int column : {Description, Rate})
            grid_->Show(row, column, FromStation(Shown(image, row, column)));
        grid_->Show(row, Foreign, image.Tenders[row].ForeignCurrency != 0);
        // Stored decimals above 3 show as 3; for example, 5 checks the last radio.
        if (QAbstractButton* radio =
                decimals_[row - 1]->button(std::min<int>(image.Tenders[row].Decimals, 3)))
            radio->setChecked(true);
    }
    // A current row past the tender count moves to the last shown row.
    if (last >= 1 && grid_->Row() > last) grid_->SetCurrent(last, grid_->Column());
}

bool TTendEditForm::Validate(int row, int column) {
    // Rows beyond the model's tenders pass without a store.
    if (closing_ || row > LastTender(station_.image().Model)) return true;
    const std::optional<std::string> text = FieldText(grid_->Field(row, column));
    return Settle(text ? Commit(station_.image(), row, column, *text) : EditOutcome::Invalid);
}

void TTendEditForm::DecimalsClicked(int row, int index) {
    // A click while busy is not stored.
    if (Busy()) return;
    // Example: clicking radio 2 commits the text "2" to the Decimals column, and only a real store
    // is reported.
    if (Commit(station_.image(), row, Decimals, std::to_string(index)) == EditOutcome::Stored)
        ImageEditedHere();
}
