/*
 * Lays a rows-by-columns table of line edits and check boxes onto flat vectors and watches each
 * field through an event filter. Focus-in makes a field current; focus-out and Enter go through
 * LeaveCurrent, which calls the validate callback only when the field's content differs from what
 * shown_ last recorded. A failed validation sets valid_ false and queues the focus back, and focus
 * arriving at other fields does not move the current field until the check passes.
 */
#include "EditGrid.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

EditGrid::EditGrid(int rows, int columns, QObject* parent)
    : QObject(parent), rows_(rows), columns_(columns),
      fields_(static_cast<size_t>(rows * columns), nullptr),
      shown_(static_cast<size_t>(rows * columns)) {}

size_t EditGrid::At(int row, int column) const {
    // Row-major and 1-based: with 4 columns, row 2 column 3 is (2 - 1) * 4 + 3 - 1 = 6.
    return static_cast<size_t>((row - 1) * columns_ + column - 1);
}

void EditGrid::Place(int row, int column, QWidget* field) {
    fields_[At(row, column)] = field;
    shown_[At(row, column)] = Content(field);
    field->installEventFilter(this);
}

QWidget* EditGrid::Field(int row, int column) const {
    if (row < 1 || row > rows_ || column < 1 || column > columns_) return nullptr;
    return fields_[At(row, column)];
}

QString EditGrid::Content(const QWidget* field) {
    if (auto* box = qobject_cast<const QCheckBox*>(field))
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* edit = qobject_cast<const QLineEdit*>(field)) return edit->text();
    return {};
}

void EditGrid::Show(int row, int column, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(Field(row, column));
    if (!edit) return;
    // Only differing text is set, keeping the caret and selection; shown_ is then read back from
    // the edit so it matches what the edit holds.
    if (edit->text() != text) edit->setText(text);
    shown_[At(row, column)] = edit->text();
}

void EditGrid::Show(int row, int column, bool checked) {
    auto* box = qobject_cast<QCheckBox*>(Field(row, column));
    if (!box) return;
    box->setChecked(checked);
    shown_[At(row, column)] = Content(box);
}

bool EditGrid::Typed(int row, int column) const {
    const QWidget* field = Field(row, column);
    return field && Content(field) != shown_[At(row, column)];
}

std::optional<QString> EditGrid::TypedText() const {
    if (!Typed(row_, column_)) return std::nullopt;
    return Content(Field(row_, column_));
}

void EditGrid::Retype(const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(Field(row_, column_)))
        edit->setText(text);
    else if (auto* box = qobject_cast<QCheckBox*>(Field(row_, column_)))
        box->setChecked(text == QStringLiteral("1"));
}

void EditGrid::SetCurrent(int row, int column) {
    row_ = row;
    column_ = column;
}

bool EditGrid::Find(QObject* watched, int& row, int& column) const {
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i] != watched) continue;
        // The inverse of At: index 6 with 4 columns gives row 2, column 3.
        row = static_cast<int>(i) / columns_ + 1;
        column = static_cast<int>(i) % columns_ + 1;
        return true;
    }
    return false;
}

bool EditGrid::ValidateCurrent() {
    // validating_ stops a focus change made during the callback from starting a second validation.
    if (readOnly_ || validating_ || !validate) return true;
    validating_ = true;
    // Row and column are copied so the content is stored for the field validated, even if the
    // callback moves the current field.
    const int row = row_, column = column_;
    valid_ = validate(row, column);
    validating_ = false;
    if (!valid_) {
        FocusBack();
        return false;
    }
    // What the field holds now is what the image holds.
    if (QWidget* field = Field(row, column)) shown_[At(row, column)] = Content(field);
    return true;
}

bool EditGrid::LeaveCurrent() {
    if (readOnly_ || validating_) return true;
    // An unchanged field counts as valid, which also clears an earlier failure.
    if (!Typed(row_, column_)) {
        valid_ = true;
        return true;
    }
    return ValidateCurrent();
}

void EditGrid::FocusBack() {
    // Queued: the focus may be half way to another field when this runs.
    const int row = row_, column = column_;
    QTimer::singleShot(0, this, [this, row, column] { Focus(row, column); });
}

void EditGrid::Focus(int row, int column) {
    QWidget* field = Field(row, column);
    if (!field || !field->isVisible()) return;
    // Current at once, whether or not the window system hands the focus over
    // now (a window not yet active gets it later).
    row_ = row;
    column_ = column;
    if (entered) entered(row, column);
    field->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
}

void EditGrid::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    valid_ = true;
    for (QWidget* field : fields_) {
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->setReadOnly(readOnly);
        else if (auto* box = qobject_cast<QCheckBox*>(field))
            box->setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
    }
}

bool EditGrid::eventFilter(QObject* watched, QEvent* event) {
    int row = 0, column = 0;
    if (!Find(watched, row, column)) return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        // An invalid field keeps the focus: the queued FocusBack brings it home.
        if (!valid_ && (row != row_ || column != column_)) return false;
        row_ = row;
        column_ = column;
        if (entered) entered(row, column);
        return false;
    case QEvent::FocusOut: {
        // A message box or another window taking the focus is not the
        // operator leaving the field.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        // Only leaving the current field validates; a FocusOut from any other field is ignored.
        if (row == row_ && column == column_) LeaveCurrent();
        return false;
    }
    case QEvent::KeyPress: {
        // A read-only box swallows every key, since its mouse transparency alone would still let
        // the keyboard toggle it.
        if (readOnly_ && qobject_cast<QCheckBox*>(watched)) return true;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (readOnly_) return true;
        // Enter makes its field current first, so LeaveCurrent checks the field the key came from.
        row_ = row;
        column_ = column;
        if (LeaveCurrent() && enterKey) enterKey(row, column);
        return true;
    }
    default:
        return false;
    }
}
