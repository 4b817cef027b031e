/*
 * Shows the message texts that MsgEdit::BuildList makes from the image, fifteen entries at a time,
 * in a one-column grid with a label per row. firstEntry_ is both the scroll bar's value and the
 * entry in the top row, so row r holds entry firstEntry_ + r - 1. A row's text enters the copy
 * entries_ only when the row is left, through StoreRow. The copy reaches the image through
 * WriteBackCopy: on hiding, on CommitTyped, or before a rebuild would drop edits.
 */
#include "TMsgEditForm.h"

#include "EditGrid.h"
#include "ReceiptFont.h"
#include "StationText.h"
#include "common/CaptionIndex.h"
#include "engine/Station.h"
#include "image/EcrConfigImage.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

TMsgEditForm::TMsgEditForm(Station& station, QWidget* parent)
    : GridEditForm(station, "MsgEditForm", Rows, 1, parent) {
    // Leaving a cell validates it, entering one points the on-screen keyboard at its field, and
    // Enter moves down.
    grid_->validate = [this](int row, int) { return StoreRow(row); };
    grid_->entered = [this](int row, int) { SetKeyboardTarget(Edit(row)); };
    grid_->enterKey = [this](int row, int) { KeyEntry(row); };
    Build();
}

void TMsgEditForm::Build() {
    auto* layout = new QGridLayout(this);
    AddTitles(layout, titles_);
    const QFont font = ReceiptFont(station_.defaults().receiptFontName);
    for (int row = 1; row <= Rows; ++row) {
        labels_[row - 1] = new QLabel;
        labels_[row - 1]->setObjectName(QString("Panel%1").arg(row));
        layout->addWidget(labels_[row - 1], row, 0);
        auto* edit = new QLineEdit;
        edit->setFont(font);
        PlaceField(layout, row, 1, edit, "Descr");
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
    return LineEdit(row, 1);
}

void TMsgEditForm::ApplyCaptions() {
    namespace C = CaptionIndex;
    setWindowTitle(FromStation(station_.Caption(C::MessagesTitle)));
    titles_[0]->setText(FromStation(station_.Caption(C::MessageColumn)));
    titles_[1]->setText(FromStation(station_.Caption(C::TextColumn)));
    center_->setText(FromStation(station_.Caption(C::Center)));
}

MsgEdit::Labels TMsgEditForm::Labels() const {
    namespace C = CaptionIndex;
    return {station_.Caption(C::HeaderLineLabel), station_.Caption(C::CurrentTrailer),
            station_.Caption(C::AltTrailer), station_.Caption(C::CashierLabel)};
}

void TMsgEditForm::SetWidths() {
    const int width = station_.image().Model.LineLen < 19 ? 153 : 201;
    for (int row = 1; row <= Rows; ++row)
        Edit(row)->setFixedWidth(width);
}

void TMsgEditForm::FormInit() {
    SetWidths();
    entries_ = MsgEdit::BuildList(station_.image(), Labels());
    firstEntry_ = 1;
    ResetGrid();
    {
        // The blocker keeps the range and value changes from reaching UpdateForm, which would try
        // to leave the current row and refill the page.
        const QSignalBlocker blocker(scroll_);
        scroll_->setRange(1, static_cast<int>(entries_.size()));
        scroll_->setValue(1);
    }
    center_->setEnabled(!busyDrawn_);
    FillPage();
}

void TMsgEditForm::FillPage() {
    const int count = static_cast<int>(entries_.size());
    for (int row = 1; row <= Rows; ++row) {
        const int entry = firstEntry_ + row - 1;
        const bool shown = entry <= count;
        labels_[row - 1]->setVisible(shown);
        ShowRow(row, shown);
        if (!shown) continue;
        const MsgEdit::Entry& e = entries_[static_cast<size_t>(entry - 1)];
        labels_[row - 1]->setText(FromStation(e.label));
        // Each row's field takes no more characters than its entry's width.
        Edit(row)->setMaxLength(e.width);
        grid_->Show(row, 1, FromStation(e.Shown()));
    }
    // Keeps the current row on a shown entry: with 20 entries and firstEntry_ 10, rowsLeft is 11,
    // so a current row of 15 moves to 11; max keeps it at 1 or more.
    const int rowsLeft = count - firstEntry_ + 1;
    if (rowsLeft < grid_->Row()) grid_->SetCurrent(std::max(1, rowsLeft), 1);
}

void TMsgEditForm::FollowImage() {
    SetWidths();
    // Edits of lines the new list has no entry for (fewer header lines) go
    // into the image first rather than vanish; not while a transfer runs,
    // whose start took them already.
    if (!Busy() && !grid_->ReadOnly() && MsgEdit::WouldDropEdits(station_.image(), entries_))
        WriteBackCopy();
    entries_ = MsgEdit::Rebuild(station_.image(), Labels(), entries_);
    const int count = static_cast<int>(entries_.size());
    // A shorter rebuilt list pulls the top entry back; for example, 12 entries with firstEntry_ 20
    // give 12. max(1, count) keeps the bounds ordered when the list is empty.
    firstEntry_ = std::clamp(firstEntry_, 1, std::max(1, count));
    {
        const QSignalBlocker blocker(scroll_);
        scroll_->setRange(1, std::max(1, count));
        scroll_->setValue(firstEntry_);
    }
}

int TMsgEditForm::RecordAt(int row) const {
    const int entry = firstEntry_ + row - 1;
    if (entry < 1 || entry > static_cast<int>(entries_.size())) return 0;
    const MsgEdit::Entry& e = entries_[static_cast<size_t>(entry - 1)];
    // The group's index plus one, times 100, plus the entry's number: group 2, number 5 gives 305.
    return (static_cast<int>(e.group) + 1) * 100 + e.number;
}

// A character the registers cannot print is the one thing that keeps a line,
// and so the form, from being left: any other text up to the width is taken.
bool TMsgEditForm::StoreRow(int row) {
    const int entry = firstEntry_ + row - 1;
    // Rows past the end of the list hold no entry and are always accepted.
    if (entry > static_cast<int>(entries_.size())) return true;
    const std::optional<std::string> text = ToStationExact(Edit(row)->text());
    // Text that no register can print, or that SetText refuses, keeps the row.
    if (!text || !MsgEdit::SetText(entries_, entry, *text)) {
        station_.ShowInfo(WrongData);
        return false;
    }
    return true;
}

void TMsgEditForm::KeyEntry(int row) {
    // Enter on the last entry stays put. On the bottom row it scrolls one entry down instead, and
    // UpdateForm refills the page under the focused row.
    if (firstEntry_ + row - 1 >= static_cast<int>(entries_.size())) return;
    if (row < Rows) {
        grid_->Focus(row + 1, 1);
        return;
    }
    scroll_->setValue(firstEntry_ + 1);
    grid_->Focus(Rows, 1);
}

// Scrolling is leaving the line being typed: it goes into the copy first.
void TMsgEditForm::UpdateForm(int position) {
    // The blocked setValue in FollowImage and FormInit also arrives here unchanged. When the
    // current row cannot be left, the bar goes back without a refill.
    if (position == firstEntry_) return;
    if (!grid_->LeaveCurrent()) {
        const QSignalBlocker blocker(scroll_);
        scroll_->setValue(firstEntry_);
        return;
    }
    firstEntry_ = position;
    FillPage();
    grid_->Focus(grid_->Row(), 1);
}

void TMsgEditForm::CenterLine() {
    // Centering works within the field's length limit. The result enters the copy only when
    // StoreRow takes the row.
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

void TMsgEditForm::hideEvent(QHideEvent* event) {
    // As in FollowImage, nothing is written back while a transfer runs.
    if (!Busy()) {
        grid_->LeaveCurrent();
        WriteBackCopy();
    }
    QWidget::hideEvent(event);
}

bool TMsgEditForm::CommitTyped() {
    // A hidden or read-only form has nothing typed to commit.
    if (!isVisible() || grid_->ReadOnly()) return true;
    if (!grid_->LeaveCurrent()) return false;
    WriteBackCopy();
    return true;
}

void TMsgEditForm::WriteBackCopy() {
    // The image is marked edited here only when WriteBack reports a change.
    if (MsgEdit::WriteBack(station_.image(), entries_)) ImageEditedHere();
}

// A transfer that starts by itself (a register signing on) takes the lines
// edited so far into the image first, as hiding the form would; while it
// runs and when it ends, the copy follows the image, which a read changes.
void TMsgEditForm::Render() {
    GridEditForm::Render();
    // The Center button follows the busy state the base Render last drew, as FormInit sets it.
    center_->setEnabled(!busyDrawn_);
}
