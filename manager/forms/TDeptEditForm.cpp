#include "TDeptEditForm.h"

#include "EditGrid.h"
#include "KeyboardTarget.h"
#include "ReceiptFont.h"
#include "StationText.h"
#include "edit/DeptEdit.h"
#include "common/CaptionIndex.h"
#include "engine/Station.h"
#include "image/EcrConfigImage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

using namespace DeptEdit;

const char* const kFieldNames[] = {"Descr", "Price", "Md", "Code", "Si"};

} // namespace

TDeptEditForm::TDeptEditForm(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window), station_(station) {
    setObjectName("DeptEditForm");
    grid_ = new EditGrid(Rows, Columns, this);
    grid_->validate = [this](int row, int column) { return Validate(row, column); };
    grid_->entered = [this](int row, int column) { FieldEntered(row, column); };
    grid_->enterKey = [this](int row, int column) { KeyEntry(row, column); };
    Build();
    move(10, 10);
}

void TDeptEditForm::Build() {
    auto* layout = new QGridLayout(this);
    for (int c = 0; c < 6; ++c) {
        titles_[c] = new QLabel;
        layout->addWidget(titles_[c], 0, c);
    }
    const QFont descriptionFont = ReceiptFont(station_.defaults().receiptFontName);
    for (int row = 1; row <= Rows; ++row) {
        labels_[row - 1] = new QLabel(QString::number(row));
        layout->addWidget(labels_[row - 1], row, 0);
        for (int column = 1; column <= Columns; ++column) {
            QWidget* field = nullptr;
            if (column == SingleItem) {
                auto* box = new QCheckBox;
                connect(box, &QCheckBox::clicked, this, [this, row, column] {
                    grid_->SetCurrent(row, column);
                    grid_->ValidateCurrent();
                });
                field = box;
            } else {
                auto* edit = new QLineEdit;
                edit->setMaxLength(Rule(column, station_.image().Model).width);
                if (column == Description) edit->setFont(descriptionFont);
                field = edit;
            }
            field->setObjectName(QString("%1%2").arg(kFieldNames[column - 1]).arg(row));
            grid_->Place(row, column, field);
            layout->addWidget(field, row, column);
        }
    }
}

QWidget* TDeptEditForm::Field(int row, int column) const {
    return grid_->Field(row, column);
}

void TDeptEditForm::ShowForm() {
    if (!isVisible()) {
        FormInit();
        show();
        grid_->Focus(grid_->Row(), grid_->Column());
    }
    ApplyCaptions();
    raise();
    activateWindow();
}

void TDeptEditForm::ApplyCaptions() {
    namespace C = CaptionIndex;
    const int captions[] = {C::DeptNumber, C::Description, C::Price,
                            C::VatCode,    C::EntryLimit,  C::SingleItem};
    setWindowTitle(FromStation(station_.Caption(C::DeptEditingTitle)));
    for (int c = 0; c < 6; ++c)
        titles_[c]->setText(FromStation(station_.Caption(captions[c])));
    titles_[EntryLimit]->setVisible(station_.image().Model.EntryLimitEnabled);
}

bool TDeptEditForm::Busy() const {
    return station_.DumpActive() || station_.ProgActive();
}

void TDeptEditForm::FormInit() {
    grid_->SetCurrent(1, 1);
    grid_->Reset();
    closing_ = false;
    busyDrawn_ = Busy();
    grid_->SetReadOnly(busyDrawn_);
    ApplyCaptions();
    FillPage();
}

void TDeptEditForm::FillPage() {
    const EcrConfigImage& image = station_.image();
    const int last = LastDept(image.Model);
    for (int row = 1; row <= Rows; ++row) {
        const bool shown = row <= last;
        labels_[row - 1]->setVisible(shown);
        for (int column = 1; column <= Columns; ++column)
            grid_->Field(row, column)->setVisible(shown);
        if (!shown) continue;
        for (int column : {Description, Price, VatCode, EntryLimit})
            static_cast<QLineEdit*>(grid_->Field(row, column))
                ->setText(FromStation(Shown(image, row, column)));
        // Without entry limits the column is neither shown nor validated.
        grid_->Field(row, EntryLimit)->setVisible(image.Model.EntryLimitEnabled);
        static_cast<QCheckBox*>(grid_->Field(row, SingleItem))
            ->setChecked(image.Departments[row].SingleItem != 0);
    }
    if (last >= 1 && grid_->Row() > last) grid_->SetCurrent(last, grid_->Column());
    if (isVisible()) grid_->Focus(grid_->Row(), grid_->Column());
}

bool TDeptEditForm::Validate(int row, int column) {
    if (closing_ || row > LastDept(station_.image().Model)) return true;
    if (column == EntryLimit && !station_.image().Model.EntryLimitEnabled) return true;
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

void TDeptEditForm::FieldEntered(int row, int column) {
    grid_->SetCurrent(row, column);
    SetKeyboardTarget(column == Description ? static_cast<QLineEdit*>(grid_->Field(row, column))
                                            : nullptr);
}

void TDeptEditForm::KeyEntry(int row, int column) {
    if (row < LastDept(station_.image().Model)) grid_->Focus(row + 1, column);
}

void TDeptEditForm::closeEvent(QCloseEvent* event) {
    const bool valid = grid_->ValidateCurrent();
    SetKeyboardTarget(nullptr);
    if (!valid) {
        event->ignore();
        return;
    }
    closing_ = true;
    event->accept();
}

void TDeptEditForm::hideEvent(QHideEvent* event) {
    grid_->ValidateCurrent();
    QWidget::hideEvent(event);
}

void TDeptEditForm::Render() {
    const bool busy = Busy();
    if (busy == busyDrawn_) return;
    busyDrawn_ = busy;
    grid_->SetReadOnly(busy);
    if (isVisible()) FillPage();
}

void TDeptEditForm::SetKeyboardTarget(QLineEdit* edit) {
    keyboardTarget_ = edit;
    // Leaving the form clears only what this form set.
    if (keyboard_ && (edit || keyboard_->Get() == nullptr || isAncestorOf(keyboard_->Get())))
        keyboard_->Set(edit);
}
