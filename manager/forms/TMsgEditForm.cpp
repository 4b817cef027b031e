#include "TMsgEditForm.h"

#include "EditGrid.h"
#include "KeyboardTarget.h"
#include "ReceiptFont.h"
#include "StationText.h"
#include "common/CaptionIndex.h"
#include "engine/Station.h"
#include "image/EcrConfigImage.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

TMsgEditForm::TMsgEditForm(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window), station_(station) {
    setObjectName("MsgEditForm");
    grid_ = new EditGrid(Rows, 1, this);
    grid_->validate = [this](int row, int) { return StoreRow(row); };
    grid_->entered = [this](int row, int) { SetKeyboardTarget(Edit(row)); };
    grid_->enterKey = [this](int row, int) { KeyEntry(row); };
    Build();
    move(10, 10);
}

void TMsgEditForm::Build() {
    auto* layout = new QGridLayout(this);
    for (int c = 0; c < 2; ++c) {
        titles_[c] = new QLabel;
        layout->addWidget(titles_[c], 0, c);
    }
    const QFont font = ReceiptFont(station_.defaults().receiptFontName);
    for (int row = 1; row <= Rows; ++row) {
        labels_[row - 1] = new QLabel;
        labels_[row - 1]->setObjectName(QString("Panel%1").arg(row));
        layout->addWidget(labels_[row - 1], row, 0);
        auto* edit = new QLineEdit;
        edit->setObjectName(QString("Descr%1").arg(row));
        edit->setFont(font);
        grid_->Place(row, 1, edit);
        layout->addWidget(edit, row, 1);
    }
    scroll_ = new QScrollBar(Qt::Vertical);
    scroll_->setObjectName("ScrollBar1");
    connect(scroll_, &QScrollBar::valueChanged, this, &TMsgEditForm::UpdateForm);
    layout->addWidget(scroll_, 1, 2, Rows, 1);
    center_ = new QPushButton;
    center_->setObjectName("Button1");
    center_->setFocusPolicy(Qt::NoFocus);
    connect(center_, &QPushButton::clicked, this, &TMsgEditForm::CenterLine);
    layout->addWidget(center_, Rows + 1, 1);
}

QLineEdit* TMsgEditForm::Edit(int row) const {
    return static_cast<QLineEdit*>(grid_->Field(row, 1));
}

int TMsgEditForm::CurrentRow() const {
    return grid_->Row();
}

void TMsgEditForm::ApplyCaptions() {
    namespace C = CaptionIndex;
    setWindowTitle(FromStation(station_.Caption(C::MessagesTitle)));
    titles_[0]->setText(FromStation(station_.Caption(C::MessageColumn)));
    titles_[1]->setText(FromStation(station_.Caption(C::TextColumn)));
    center_->setText(FromStation(station_.Caption(C::Center)));
}

bool TMsgEditForm::Busy() const {
    return station_.DumpActive() || station_.ProgActive();
}

void TMsgEditForm::ShowForm() {
    if (!isVisible()) {
        FormInit();
        show();
        grid_->Focus(1, 1);
    }
    ApplyCaptions();
    raise();
    activateWindow();
}

void TMsgEditForm::FormInit() {
    namespace C = CaptionIndex;
    const EcrConfigImage& image = station_.image();
    const int width = image.Model.LineLen < 19 ? 153 : 201;
    for (int row = 1; row <= Rows; ++row)
        Edit(row)->setFixedWidth(width);
    entries_ = MsgEdit::BuildList(
        image, {station_.Caption(C::HeaderLineLabel), station_.Caption(C::CurrentTrailer),
                station_.Caption(C::AltTrailer), station_.Caption(C::CashierLabel)});
    firstEntry_ = 1;
    grid_->SetCurrent(1, 1);
    grid_->Reset();
    {
        const QSignalBlocker blocker(scroll_);
        scroll_->setRange(1, static_cast<int>(entries_.size()));
        scroll_->setValue(1);
    }
    busyDrawn_ = Busy();
    grid_->SetReadOnly(busyDrawn_);
    center_->setEnabled(!busyDrawn_);
    FillRows();
}

void TMsgEditForm::FillRows() {
    const int count = static_cast<int>(entries_.size());
    for (int row = 1; row <= Rows; ++row) {
        const int entry = firstEntry_ + row - 1;
        const bool shown = entry <= count;
        labels_[row - 1]->setVisible(shown);
        Edit(row)->setVisible(shown);
        if (!shown) continue;
        const MsgEdit::Entry& e = entries_[static_cast<size_t>(entry - 1)];
        labels_[row - 1]->setText(FromStation(e.label));
        Edit(row)->setMaxLength(e.width);
        Edit(row)->setText(FromStation(e.text.substr(0, static_cast<size_t>(e.width))));
    }
    const int rowsLeft = count - firstEntry_ + 1;
    if (rowsLeft < grid_->Row()) grid_->SetCurrent(std::max(1, rowsLeft), 1);
    if (isVisible()) grid_->Focus(grid_->Row(), 1);
}

bool TMsgEditForm::StoreRow(int row) {
    const int entry = firstEntry_ + row - 1;
    if (entry > static_cast<int>(entries_.size())) return true;
    const std::optional<std::string> text = ToStationExact(Edit(row)->text());
    if (!text || !MsgEdit::SetText(entries_, entry, *text)) {
        station_.ShowInfo(WrongData);
        return false;
    }
    return true;
}

void TMsgEditForm::KeyEntry(int row) {
    if (firstEntry_ + row - 1 >= static_cast<int>(entries_.size())) return;
    if (row < Rows) {
        grid_->Focus(row + 1, 1);
        return;
    }
    scroll_->setValue(firstEntry_ + 1);
    grid_->Focus(Rows, 1);
}

void TMsgEditForm::UpdateForm(int position) {
    if (!grid_->Valid()) {
        const QSignalBlocker blocker(scroll_);
        scroll_->setValue(firstEntry_);
        return;
    }
    firstEntry_ = position;
    FillRows();
}

void TMsgEditForm::CenterLine() {
    if (Busy()) return;
    QLineEdit* edit = Edit(grid_->Row());
    const std::optional<std::string> text = ToStationExact(edit->text());
    if (!text) {
        station_.ShowInfo(WrongData);
        return;
    }
    edit->setText(FromStation(MsgEdit::Centered(*text, edit->maxLength())));
    grid_->Focus(grid_->Row(), 1);
}

void TMsgEditForm::closeEvent(QCloseEvent* event) {
    SetKeyboardTarget(nullptr);
    // A character the registers cannot print is the one thing that keeps the
    // form open: any other text up to the width is taken.
    if (!grid_->ValidateCurrent()) {
        event->ignore();
        return;
    }
    event->accept();
}

void TMsgEditForm::hideEvent(QHideEvent* event) {
    if (!Busy()) {
        grid_->ValidateCurrent();
        WriteBackCopy();
    }
    QWidget::hideEvent(event);
}

void TMsgEditForm::Flush() {
    if (isVisible() && !Busy()) WriteBackCopy();
}

void TMsgEditForm::WriteBackCopy() {
    // The line being typed counts as left, when the registers can print it.
    const int row = grid_->Row();
    if (const auto text = ToStationExact(Edit(row)->text()))
        MsgEdit::SetText(entries_, firstEntry_ + row - 1, *text);
    if (MsgEdit::WriteBack(station_.image(), entries_)) station_.ImageEdited();
}

void TMsgEditForm::Render() {
    const bool busy = Busy();
    if (busy == busyDrawn_) return;
    // A transfer that starts by itself (a register signing on) would
    // otherwise throw away every line edited so far: they go into the image
    // first, as hiding the form would. When it ends, the copy starts again
    // from the image, which a read may have changed.
    if (busy && isVisible() && !busyDrawn_) WriteBackCopy();
    if (isVisible())
        FormInit();
    else
        busyDrawn_ = busy;
}

void TMsgEditForm::SetKeyboardTarget(QLineEdit* edit) {
    keyboardTarget_ = edit;
    // Leaving the form clears only what this form set.
    if (keyboard_ && (edit || keyboard_->Get() == nullptr || isAncestorOf(keyboard_->Get())))
        keyboard_->Set(edit);
}
