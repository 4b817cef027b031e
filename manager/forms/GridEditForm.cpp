/*
 * The shared base of the forms that edit a grid of fields. It owns an EditGrid and lets subclasses
 * place line edits and check boxes into it and their layout. Closing, hiding and the start of a
 * transfer are all tied to the grid's validation of the current field. Render runs at the window's
 * turns and compares the station's busy state with busyDrawn_ and the image with the ShownImage
 * snapshot; on a change, Refill asks the subclass to FollowImage and FillPage. ResetGrid must open
 * each FormInit so that this state matches the page just drawn.
 */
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
    : QWidget(parent, Qt::Window), station_(station), shownImage_(station) {
    setObjectName(objectName);
    // Parented to the form, so Qt deletes the grid with it.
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
    // The caller must know that the field at this cell is a QLineEdit, since the cast is not
    // checked.
    return static_cast<QLineEdit*>(grid_->Field(row, column));
}

QCheckBox* GridEditForm::CheckBox(int row, int column) const {
    return static_cast<QCheckBox*>(grid_->Field(row, column));
}

void GridEditForm::AddTitles(QGridLayout* layout, std::span<QLabel*> titles) {
    for (size_t c = 0; c < titles.size(); ++c) {
        // Each slot of the span is overwritten with a new label owned by the layout, so titles[c]
        // sits in column c.
        titles[c] = new QLabel;
        layout->addWidget(titles[c], 0, static_cast<int>(c));
    }
}

QCheckBox* GridEditForm::NewCheckBox(int row, int column) {
    auto* box = new QCheckBox;
    // Row and column are captured by value, so each box makes its own cell current before
    // validating it.
    connect(box, &QCheckBox::clicked, this, [this, row, column] {
        grid_->SetCurrent(row, column);
        grid_->ValidateCurrent();
    });
    return box;
}

void GridEditForm::PlaceField(QGridLayout* layout, int row, int column, QWidget* field,
                              const char* name) {
    // For example, name "price" at row 3 gives the object name "price3".
    field->setObjectName(QString("%1%2").arg(name).arg(row));
    grid_->Place(row, column, field);
    layout->addWidget(field, row, column);
}

void GridEditForm::ShowRow(int row, bool shown) {
    for (int column = 1; column <= grid_->Columns(); ++column)
        grid_->Field(row, column)->setVisible(shown);
}

void GridEditForm::ShowForm() {
    // Only a hidden form is initialised again; an open one keeps its current field and typed text.
    if (!isVisible()) {
        FormInit();
        show();
        // The focus is set after show(), since a hidden widget cannot take it.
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
    // The state is recorded as drawn, so the next Render sees a change only if a transfer starts
    // or ends later.
    busyDrawn_ = Busy();
    grid_->SetReadOnly(busyDrawn_);
    shownImage_.Note();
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
    if (outcome == EditOutcome::Stored) ImageEditedHere();
    return true;
}

void GridEditForm::closeEvent(QCloseEvent* event) {
    // The keyboard target is dropped whether or not the close goes on.
    const bool valid = grid_->LeaveCurrent();
    SetKeyboardTarget(nullptr);
    if (!valid) {
        // A wrong field keeps the window open, with the operator on it.
        event->ignore();
        return;
    }
    closing_ = true;
    event->accept();
}

void GridEditForm::hideEvent(QHideEvent* event) {
    // A hide cannot be refused, so the result is not used.
    grid_->LeaveCurrent();
    QWidget::hideEvent(event);
}

bool GridEditForm::CommitTyped() {
    return !isVisible() || grid_->LeaveCurrent();
}

void GridEditForm::Render() {
    // A message box of this form's own validation runs the window's turns.
    if (grid_->Validating()) return;
    const bool busy = Busy();
    const bool busyChanged = busy != busyDrawn_;
    if (busyChanged) {
        // A transfer that starts by itself (a register signing on) takes
        // what was typed first, as leaving the field would.
        if (busy && isVisible()) CommitTyped();
        busyDrawn_ = busy;
        grid_->SetReadOnly(busy);
    }
    if (!isVisible()) return; // a show fills the page afresh
    // The typed text is kept only when the image alone moved; when a transfer started, it was
    // committed above.
    if (busyChanged || shownImage_.Moved()) Refill(!busyChanged);
}

void GridEditForm::Refill(bool keepTyped) {
    const int row = grid_->Row(), column = grid_->Column();
    // The record and the failed state are taken before FillPage changes what the rows show.
    const int record = RecordAt(row);
    const std::optional<QString> typed = keepTyped ? grid_->TypedText() : std::optional<QString>();
    const bool failed = !grid_->Valid();
    FollowImage();
    shownImage_.Note();
    FillPage();
    // The text being typed, or the wrong field, belongs to its record, not to
    // the row it was on: the page may have moved under it.
    int at = 0;
    // If row 2 showed record 17 and an insert moved it to row 3, the search finds row 3 and
    // retypes the text there; record 0 skips the search.
    for (int r = 1; r <= grid_->Rows() && at == 0 && record != 0; ++r) {
        const QWidget* field = grid_->Field(r, column);
        if (RecordAt(r) == record && field && !field->isHidden()) at = r;
    }
    if (at != 0) {
        grid_->SetCurrent(at, column);
        if (typed) grid_->Retype(*typed);
    } else if (failed) {
        grid_->Reset();
    }
    const bool moved = row != grid_->Row() || column != grid_->Column();
    // The field that had the focus is gone with its row.
    if (moved && isActiveWindow()) grid_->Focus(grid_->Row(), grid_->Column());
}

void GridEditForm::SetKeyboardTarget(QLineEdit* edit) {
    keyboardTarget_ = edit;
    // Leaving the form clears only what this form set.
    if (keyboard_ && (edit || keyboard_->Get() == nullptr || isAncestorOf(keyboard_->Get())))
        keyboard_->Set(edit);
}
