/*
 * Builds a window of 77 character keys and a space bar, arranged from a layout loaded from the
 * station's data and program folders, and types each pressed key into the line edit the
 * KeyboardTarget currently names. Its own line edit mirrors that field. CopyTarget copies the
 * field's text, length limit and caret or selection into the mirror whenever the window is shown
 * or activated. Type first copies again if the field or its text changed since. It then has
 * TypeKey work out the new text and caret, and writes them to both fields.
 */
#include "TKeyboardForm.h"

#include "KeyboardTarget.h"
#include "ReceiptFont.h"
#include "StationText.h"
#include "engine/Station.h"

#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// With 77 keys this fills rows 1 to 7 exactly (1 + 77/11 = 8), so the space bar gets row 8, from
// column 2 across 11 - 4 = 7 columns.
constexpr int kKeysPerRow = 11;

} // namespace

TKeyboardForm::TKeyboardForm(Station& station, KeyboardTarget& target, QWidget* parent)
    : QWidget(parent, Qt::Window), station_(station), target_(target) {
    setObjectName("KeyboardForm");
    setWindowTitle("Keyboard");
    layout_ = LoadKeyboard(station_.DataDir(), station_.ProgramDir());
    Build();
}

void TKeyboardForm::Build() {
    auto* layout = new QGridLayout(this);
    const QFont font = ReceiptFont(station_.defaults().receiptFontName);
    edit1_ = new QLineEdit;
    edit1_->setObjectName("Edit1");
    edit1_->setFont(font);
    layout->addWidget(edit1_, 0, 0, 1, kKeysPerRow);
    // The pass n = Keys + 1 makes the space bar; it lands in keys_[77], which the Keys + 1 array
    // has room for.
    for (int n = 1; n <= Keys + 1; ++n) {
        const bool space = n == Keys + 1;
        const char key = space ? ' ' : layout_[static_cast<size_t>(n - 1)];
        auto* button = new QPushButton(space ? QString() : FromStation(std::string(1, key)));
        button->setObjectName(QString("Button%1").arg(n));
        button->setFont(font);
        // Clicking a key never takes the focus, so the mirror keeps the caret and selection that
        // Type reads.
        button->setFocusPolicy(Qt::NoFocus);
        button->setVisible(space || KeyShown(key));
        connect(button, &QPushButton::clicked, this, [this, key] { Type(key); });
        keys_[n - 1] = button;
        // Key n goes to row 1 + (n - 1) / 11 and column (n - 1) % 11; key 12, for example, goes to
        // row 2, column 0.
        if (space)
            layout->addWidget(button, 1 + Keys / kKeysPerRow, 2, 1, kKeysPerRow - 4);
        else
            layout->addWidget(button, 1 + (n - 1) / kKeysPerRow, (n - 1) % kKeysPerRow);
    }
}

void TKeyboardForm::ShowForm() {
    show();
    raise();
    activateWindow();
    CopyTarget();
}

void TKeyboardForm::CopyTarget() {
    QLineEdit* target = target_.Get();
    if (!target) return;
    edit1_->setFocus();
    edit1_->setText(target->text());
    edit1_->setMaxLength(target->maxLength());
    mirrored_ = target;
    mirroredText_ = target->text();
    if (target->hasSelectedText())
        edit1_->setSelection(target->selectionStart(),
                             static_cast<int>(target->selectedText().size()));
    else
        edit1_->setCursorPosition(target->cursorPosition());
}

void TKeyboardForm::Type(char key) {
    QLineEdit* target = target_.Get();
    // A read-only field is one under a running transfer: nothing is typed.
    if (!target || target->isReadOnly() || !target->isVisible()) return;
    // The field changed while the keyboard stayed active (a read filled it,
    // its page moved, the keyboard target moved on): the key goes into what
    // the field holds now, where its caret is.
    if (target != mirrored_ || target->text() != mirroredText_) CopyTarget();
    // When the mirror's text has no exact form in the station's character set, the key is dropped
    // and neither field changes.
    const std::optional<std::string> text = ToStationExact(edit1_->text());
    if (!text) return;
    // With a selection, TypeKey gets its start and its length; without one, it gets the cursor and
    // a length of 0.
    const int caret =
        edit1_->hasSelectedText() ? edit1_->selectionStart() : edit1_->cursorPosition();
    const int selection =
        edit1_->hasSelectedText() ? static_cast<int>(edit1_->selectedText().size()) : 0;
    const TypedText typed = TypeKey(*text, caret, selection, key, target->maxLength());
    // When TypeKey reports nothing typed, both fields stay as they were.
    if (!typed.typed) return;
    const QString shown = FromStation(typed.text);
    target->setText(shown);
    target->setCursorPosition(typed.caret);
    edit1_->setFocus();
    edit1_->setText(shown);
    edit1_->setCursorPosition(typed.caret);
    // Recording what was written lets the next key find the field unchanged and skip CopyTarget.
    mirroredText_ = shown;
}

void TKeyboardForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) CopyTarget();
    QWidget::changeEvent(event);
}
