#include "GridEditForm.h"

#include "EditGrid.h"
#include "KeyboardTarget.h"
#include "StationText.h"
#include "engine/Station.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

GridEditForm::GridEditForm(Station& station, const char* objectName, int rows, int columns,
                           QWidget* parent)
    : QWidget(parent, Qt::Window), station_(station) {
    setObjectName(objectName);
    grid_ = new EditGrid(rows, columns, this);
    move(10, 10);
}

QWidget* GridEditForm::Field(int row, int column) const {
    return grid_->Field(row, column);
}

int GridEditForm::CurrentRow() const {
    return grid_->Row();
}

QLineEdit* GridEditForm::LineEdit(int row, int column) const {
    return static_cast<QLineEdit*>(grid_->Field(row, column));
}

QCheckBox* GridEditForm::CheckBox(int row, int column) const {
    return static_cast<QCheckBox*>(grid_->Field(row, column));
}

void GridEditForm::AddTitles(QGridLayout* layout, std::span<QLabel*> titles) {
    for (size_t c = 0; c < titles.size(); ++c) {
        titles[c] = new QLabel;
        layout->addWidget(titles[c], 0, static_cast<int>(c));
    }
}

QCheckBox* GridEditForm::NewCheckBox(int row, int column) {
    auto* box = new QCheckBox;
    connect(box, &QCheckBox::clicked, this, [this, row, column] {
        grid_->SetCurrent(row, column);
        grid_->ValidateCurrent();
    });
    return box;
}

void GridEditForm::PlaceField(QGridLayout* layout, int row, int column, QWidget* field,
                              const char* name) {
    field->setObjectName(QString("%1%2").arg(name).arg(row));
    grid_->Place(row, column, field);
    layout->addWidget(field, row, column);
}

void GridEditForm::ShowRow(int row, bool shown) {
    for (int column = 1; column <= grid_->Columns(); ++column)
        grid_->Field(row, column)->setVisible(shown);
}

void GridEditForm::ShowForm() {
    if (!isVisible()) {
        FormInit();
        show();
        grid_->Focus(grid_->Row(), grid_->Column());
    }
    ApplyCaptions();
    raise();
    activateWindow();
}

bool GridEditForm::Busy() const {
    return station_.DumpActive() || station_.ProgActive();
}

void GridEditForm::ResetGrid() {
    grid_->SetCurrent(1, 1);
    grid_->Reset();
    closing_ = false;
    busyDrawn_ = Busy();
    grid_->SetReadOnly(busyDrawn_);
}

std::optional<std::string> GridEditForm::FieldText(QWidget* field) {
    if (auto* box = qobject_cast<QCheckBox*>(field)) return box->isChecked() ? "1" : "0";
    return ToStationExact(static_cast<QLineEdit*>(field)->text());
}

bool GridEditForm::Settle(EditOutcome outcome) {
    if (outcome == EditOutcome::Invalid) {
        station_.ShowInfo(WrongData);
        return false;
    }
    if (outcome == EditOutcome::Stored) station_.ImageEdited();
    return true;
}

void GridEditForm::closeEvent(QCloseEvent* event) {
    const bool valid = grid_->ValidateCurrent();
    SetKeyboardTarget(nullptr);
    if (!valid) {
        event->ignore();
        return;
    }
    closing_ = true;
    event->accept();
}

void GridEditForm::hideEvent(QHideEvent* event) {
    grid_->ValidateCurrent();
    QWidget::hideEvent(event);
}

void GridEditForm::Render() {
    const bool busy = Busy();
    if (busy == busyDrawn_) return;
    busyDrawn_ = busy;
    grid_->SetReadOnly(busy);
    // A read may have changed the image meanwhile; what was typed and not
    // yet left is dropped rather than written over a running transfer.
    if (isVisible()) FillPage();
}

void GridEditForm::SetKeyboardTarget(QLineEdit* edit) {
    keyboardTarget_ = edit;
    // Leaving the form clears only what this form set.
    if (keyboard_ && (edit || keyboard_->Get() == nullptr || isAncestorOf(keyboard_->Get())))
        keyboard_->Set(edit);
}
