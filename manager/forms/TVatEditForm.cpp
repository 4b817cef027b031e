#include "TVatEditForm.h"

#include "EditGrid.h"
#include "StationText.h"
#include "edit/VatEdit.h"
#include "common/CaptionIndex.h"
#include "engine/Station.h"
#include "image/EcrConfigImage.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TVatEditForm::TVatEditForm(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window), station_(station) {
    setObjectName("VatEditForm");
    // A model that has not said how many rates it has gets the usual eight;
    // like every other change of the image, it is one to save.
    EcrConfigImage& image = station_.image();
    if (image.Model.VatCount == 0) {
        image.Model.VatCount = 8;
        image.Modified = true;
        station_.ImageEdited();
    }
    grid_ = new EditGrid(Rows, 1, this);
    grid_->validate = [this](int row, int) { return Validate(row); };
    grid_->enterKey = [this](int row, int) {
        if (row < VatEdit::LastCode(station_.image().Model)) grid_->Focus(row + 1, 1);
    };
    Build();
    move(10, 10);
}

void TVatEditForm::Build() {
    auto* layout = new QGridLayout(this);
    for (int c = 0; c < 2; ++c) {
        titles_[c] = new QLabel;
        layout->addWidget(titles_[c], 0, c);
    }
    for (int row = 1; row <= Rows; ++row) {
        labels_[row - 1] = new QLabel(QString::number(row));
        layout->addWidget(labels_[row - 1], row, 0);
        auto* edit = new QLineEdit;
        edit->setObjectName(QString("Price%1").arg(row));
        edit->setMaxLength(VatEdit::Width);
        grid_->Place(row, 1, edit);
        layout->addWidget(edit, row, 1);
    }
}

QLineEdit* TVatEditForm::Field(int row) const {
    return static_cast<QLineEdit*>(grid_->Field(row, 1));
}

void TVatEditForm::ShowForm() {
    if (!isVisible()) {
        FormInit();
        show();
        grid_->Focus(1, 1);
    }
    ApplyCaptions();
    raise();
    activateWindow();
}

void TVatEditForm::ApplyCaptions() {
    using namespace CaptionIndex;
    setWindowTitle(FromStation(station_.Caption(VatEditingTitle)));
    titles_[0]->setText(FromStation(station_.Caption(VatCodeColumn)));
    titles_[1]->setText(FromStation(station_.Caption(VatRate)));
}

bool TVatEditForm::Busy() const {
    return station_.DumpActive() || station_.ProgActive();
}

void TVatEditForm::FormInit() {
    grid_->SetCurrent(1, 1);
    grid_->Reset();
    closing_ = false;
    busyDrawn_ = Busy();
    grid_->SetReadOnly(busyDrawn_);
    FillPage();
}

void TVatEditForm::FillPage() {
    const EcrConfigImage& image = station_.image();
    const int last = VatEdit::LastCode(image.Model);
    for (int row = 1; row <= Rows; ++row) {
        const bool shown = row <= last;
        labels_[row - 1]->setVisible(shown);
        Field(row)->setVisible(shown);
        if (shown) Field(row)->setText(FromStation(VatEdit::ShownRate(image.VatRates[row])));
    }
}

bool TVatEditForm::Validate(int row) {
    if (closing_ || row > VatEdit::LastCode(station_.image().Model)) return true;
    const std::optional<std::string> text = ToStationExact(Field(row)->text());
    const EditOutcome outcome =
        text ? VatEdit::Commit(station_.image(), row, *text) : EditOutcome::Invalid;
    if (outcome == EditOutcome::Invalid) {
        station_.ShowInfo(WrongData);
        return false;
    }
    if (outcome == EditOutcome::Stored) station_.ImageEdited();
    Field(row)->setText(FromStation(VatEdit::ShownRate(station_.image().VatRates[row])));
    return true;
}

void TVatEditForm::closeEvent(QCloseEvent* event) {
    if (!grid_->ValidateCurrent()) {
        event->ignore();
        return;
    }
    closing_ = true;
    event->accept();
}

void TVatEditForm::hideEvent(QHideEvent* event) {
    grid_->ValidateCurrent();
    QWidget::hideEvent(event);
}

void TVatEditForm::Render() {
    const bool busy = Busy();
    if (busy == busyDrawn_) return;
    busyDrawn_ = busy;
    grid_->SetReadOnly(busy);
    if (isVisible()) FillPage();
}
