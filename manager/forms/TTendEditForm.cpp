#include "TTendEditForm.h"

#include "EditGrid.h"
#include "StationText.h"
#include "edit/TendEdit.h"
#include "common/CaptionIndex.h"
#include "engine/Station.h"
#include "image/EcrConfigImage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

using namespace TendEdit;

const char* const kFieldNames[] = {"Descr", "Si", "Price"};

} // namespace

TTendEditForm::TTendEditForm(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window), station_(station) {
    setObjectName("TendEditForm");
    // The decimals are radio buttons stored as they are clicked; the grid
    // holds the three fields that are left like edits.
    grid_ = new EditGrid(Rows, 3, this);
    grid_->validate = [this](int row, int column) { return Validate(row, column); };
    grid_->enterKey = [this](int row, int column) {
        if (row < LastTender(station_.image().Model)) grid_->Focus(row + 1, column);
    };
    Build();
    ApplyCaptions();
    move(10, 10);
}

void TTendEditForm::Build() {
    auto* layout = new QGridLayout(this);
    for (int c = 0; c < 5; ++c) {
        titles_[c] = new QLabel;
        layout->addWidget(titles_[c], 0, c);
    }
    for (int row = 1; row <= Rows; ++row) {
        labels_[row - 1] = new QLabel(QString::number(row));
        layout->addWidget(labels_[row - 1], row, 0);
        for (int column = Description; column <= Rate; ++column) {
            QWidget* field = nullptr;
            if (column == Foreign) {
                auto* box = new QCheckBox;
                connect(box, &QCheckBox::clicked, this, [this, row] {
                    grid_->SetCurrent(row, Foreign);
                    grid_->ValidateCurrent();
                });
                field = box;
            } else {
                auto* edit = new QLineEdit;
                edit->setMaxLength(Rule(column).width);
                field = edit;
            }
            field->setObjectName(QString("%1%2").arg(kFieldNames[column - 1]).arg(row));
            grid_->Place(row, column, field);
            layout->addWidget(field, row, column);
        }
        auto* radios = new QWidget;
        radios->setObjectName(QString("Decim%1").arg(row));
        auto* radioLayout = new QHBoxLayout(radios);
        radioLayout->setContentsMargins(0, 0, 0, 0);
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

void TTendEditForm::ApplyCaptions() {
    namespace C = CaptionIndex;
    auto caption = [this](int n) { return FromStation(station_.Caption(n)); };
    setWindowTitle(caption(C::CurrenciesFormTitle));
    const int captions[] = {C::TenderNumber, C::Description, C::ForeignCurrency, C::ExchangeRate,
                            C::DecimalsTitle};
    for (int c = 0; c < 5; ++c)
        titles_[c]->setText(caption(captions[c]));
    for (int row = 1; row <= Rows; ++row)
        grid_->Field(row, Rate)->setToolTip(caption(C::ExchangeRateHint));
}

QWidget* TTendEditForm::Field(int row, int column) const {
    return grid_->Field(row, column);
}

bool TTendEditForm::Busy() const {
    return station_.DumpActive() || station_.ProgActive();
}

void TTendEditForm::ShowForm() {
    if (!isVisible()) {
        FormInit();
        show();
        grid_->Focus(1, 1);
    }
    raise();
    activateWindow();
}

void TTendEditForm::FormInit() {
    grid_->SetCurrent(1, 1);
    grid_->Reset();
    closing_ = false;
    busyDrawn_ = Busy();
    grid_->SetReadOnly(busyDrawn_);
    FillPage();
}

void TTendEditForm::FillPage() {
    const EcrConfigImage& image = station_.image();
    const int last = LastTender(image.Model);
    for (int row = 1; row <= Rows; ++row) {
        const bool shown = row <= last;
        labels_[row - 1]->setVisible(shown);
        decimalRows_[row - 1]->setVisible(shown);
        decimalRows_[row - 1]->setEnabled(!busyDrawn_);
        for (int column = Description; column <= Rate; ++column)
            grid_->Field(row, column)->setVisible(shown);
        if (!shown) continue;
        for (int column : {Description, Rate})
            static_cast<QLineEdit*>(grid_->Field(row, column))
                ->setText(FromStation(Shown(image, row, column)));
        static_cast<QCheckBox*>(grid_->Field(row, Foreign))
            ->setChecked(image.Tenders[row].ForeignCurrency != 0);
        if (QAbstractButton* radio =
                decimals_[row - 1]->button(std::min<int>(image.Tenders[row].Decimals, 3)))
            radio->setChecked(true);
    }
}

bool TTendEditForm::Validate(int row, int column) {
    if (closing_ || row > LastTender(station_.image().Model)) return true;
    QWidget* field = grid_->Field(row, column);
    std::optional<std::string> text;
    if (auto* box = qobject_cast<QCheckBox*>(field))
        text = box->isChecked() ? "1" : "0";
    else
        text = ToStationExact(static_cast<QLineEdit*>(field)->text());
    const EditOutcome outcome =
        text ? Commit(station_.image(), row, column, *text) : EditOutcome::Invalid;
    if (outcome == EditOutcome::Invalid) {
        station_.ShowInfo(WrongData);
        return false;
    }
    if (outcome == EditOutcome::Stored) station_.ImageEdited();
    return true;
}

void TTendEditForm::DecimalsClicked(int row, int index) {
    if (Busy()) return;
    if (Commit(station_.image(), row, Decimals, std::to_string(index)) == EditOutcome::Stored)
        station_.ImageEdited();
}

void TTendEditForm::closeEvent(QCloseEvent* event) {
    if (!grid_->ValidateCurrent()) {
        event->ignore();
        return;
    }
    closing_ = true;
    event->accept();
}

void TTendEditForm::hideEvent(QHideEvent* event) {
    grid_->ValidateCurrent();
    QWidget::hideEvent(event);
}

void TTendEditForm::Render() {
    const bool busy = Busy();
    if (busy == busyDrawn_) return;
    busyDrawn_ = busy;
    grid_->SetReadOnly(busy);
    if (isVisible()) FillPage();
}
