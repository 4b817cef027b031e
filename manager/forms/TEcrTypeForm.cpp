/*
 * Edits the register model parameters: four counts in a one-column EditGrid, line-width,
 * entry-limit and bar-code choices, two check boxes and the receipt font. Fill writes the image's
 * model into the widgets through Shown. Validate reads every widget back into an Entry, lets
 * Commit store what is valid, marks the image modified when something changed and saves the
 * defaults. The grid calls Validate whenever a field is left, and choice clicks and the currencies
 * box reach it through ValidateCurrent. Render follows the station: a transfer starting or ending
 * commits typed text and toggles read-only, and a moved image is filled in again while keeping
 * what is being typed.
 */
#include "TEcrTypeForm.h"

#include "EditGrid.h"
#include "ReceiptFont.h"
#include "StationText.h"
#include "common/CaptionIndex.h"
#include "edit/EcrTypeEdit.h"
#include "engine/Station.h"
#include "image/EcrConfigImage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using namespace EcrTypeEdit;

// Object names of the count edits, indexed by field minus one.
const char* const kCountNames[] = {"DepNo", "PluNo", "VatNo", "CurrNo"};

// Makes a button group owned by the box, with radio ids 0, 1, … in the order of texts, laid out in
// a row inside the box.
QButtonGroup* Choices(QGroupBox* box, const QStringList& texts, const char* name) {
    auto* group = new QButtonGroup(box);
    group->setObjectName(name);
    auto* layout = new QHBoxLayout(box);
    for (int i = 0; i < texts.size(); ++i) {
        auto* radio = new QRadioButton(texts[i]);
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    return group;
}

} // namespace

TEcrTypeForm::TEcrTypeForm(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window), station_(station), shownImage_(station) {
    setObjectName("EcrTypeForm");
    // The grid's validate callback ignores row and column: leaving any count checks the whole
    // form.
    grid_ = new EditGrid(Fields, 1, this);
    grid_->validate = [this](int, int) { return Validate(); };
    Build();
    ApplyCaptions();
    move(10, 10);
}

void TEcrTypeForm::Build() {
    auto* layout = new QGridLayout(this);
    for (int field = DepNo; field <= CurrNo; ++field) {
        auto* edit = new QLineEdit;
        edit->setObjectName(kCountNames[field - 1]);
        edit->setMaxLength(Rule(field).width);
        grid_->Place(field, 1, edit);
        countLabels_[field - 1] = new QLabel;
    }
    for (auto*& group : groups_)
        group = new QGroupBox;
    QStringList widths;
    for (int len : LineLens)
        widths << QString::number(len);
    prLen_ = Choices(groups_[0], widths, "PrLen");
    limitBox_ = new QGroupBox;
    eanBox_ = new QGroupBox;
    limit_ = Choices(limitBox_, {QString(), QString()}, "Limit");
    ean_ = Choices(eanBox_, {QString(), QString()}, "Ean");
    // The groups: VAT, departments, PLUs, tenders.
    const int countOf[] = {VatNo, DepNo, PluNo, CurrNo};
    for (int g = 1; g <= 4; ++g) {
        auto* inner = new QGridLayout(groups_[g]);
        inner->addWidget(countLabels_[countOf[g - 1] - 1], 0, 0);
        inner->addWidget(grid_->Field(countOf[g - 1], 1), 0, 1);
    }
    // The layouts made in the loop above are grids; the extra rows span both columns below the
    // count.
    static_cast<QGridLayout*>(groups_[2]->layout())->addWidget(limitBox_, 1, 0, 1, 2);
    static_cast<QGridLayout*>(groups_[3]->layout())->addWidget(eanBox_, 1, 0, 1, 2);
    valuPres_ = new QCheckBox;
    valuPres_->setObjectName("ValuPres");
    checkBox1_ = new QCheckBox("TOT = 'm'");
    checkBox1_->setObjectName("CheckBox1");
    static_cast<QGridLayout*>(groups_[4]->layout())->addWidget(valuPres_, 1, 0, 1, 2);
    static_cast<QGridLayout*>(groups_[4]->layout())->addWidget(checkBox1_, 2, 0, 1, 2);

    fontLabel_ = new QLabel;
    edit1_ = new QLineEdit;
    edit1_->setObjectName("Edit1");
    edit1_->setReadOnly(true);
    button1_ = new QPushButton("...");
    button1_->setObjectName("Button1");
    for (auto*& label : note_) {
        label = new QLabel;
        label->setWordWrap(true);
    }
    layout->addWidget(groups_[0], 0, 0, 1, 2);
    layout->addWidget(groups_[1], 1, 0);
    layout->addWidget(groups_[2], 1, 1);
    layout->addWidget(groups_[3], 2, 0);
    layout->addWidget(groups_[4], 2, 1);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(fontLabel_);
    fontRow->addWidget(edit1_, 1);
    fontRow->addWidget(button1_);
    layout->addLayout(fontRow, 3, 0, 1, 2);
    layout->addWidget(note_[0], 4, 0);
    layout->addWidget(note_[1], 4, 1);

    for (QButtonGroup* group : {prLen_, limit_, ean_})
        connect(group, &QButtonGroup::idClicked, this, [this] { grid_->ValidateCurrent(); });
    connect(valuPres_, &QCheckBox::clicked, this, [this] { grid_->ValidateCurrent(); });
    // The total-key box does not go through Validate; it writes the model itself.
    connect(checkBox1_, &QCheckBox::clicked, this, &TEcrTypeForm::TotalKeyClicked);
    connect(button1_, &QPushButton::clicked, this, &TEcrTypeForm::ChooseFont);
}

void TEcrTypeForm::ApplyCaptions() {
    namespace C = CaptionIndex;
    auto caption = [this](int n) { return FromStation(station_.Caption(n)); };
    setWindowTitle(caption(C::EcrTypeTitle));
    const int groupCaptions[] = {C::PrinterLineGroup, C::VatGroup, C::DepartmentsGroup, C::PluGroup,
                                 C::Tenders};
    for (int g = 0; g < 5; ++g)
        groups_[g]->setTitle(caption(groupCaptions[g]));
    countLabels_[DepNo - 1]->setText(caption(C::DeptCountLabel));
    countLabels_[PluNo - 1]->setText(caption(C::PluCountLabel));
    countLabels_[VatNo - 1]->setText(caption(C::VatRateCountLabel));
    countLabels_[CurrNo - 1]->setText(caption(C::CurrencyCountLabel));
    limitBox_->setTitle(caption(C::EntryLimitGroup));
    eanBox_->setTitle(caption(C::BarCodeGroup));
    for (QButtonGroup* group : {limit_, ean_}) {
        group->button(0)->setText(caption(C::No));
        group->button(1)->setText(caption(C::Yes));
    }
    valuPres_->setText(caption(C::Currencies));
    fontLabel_->setText(caption(C::FontLabel));
    note_[0]->setText(caption(C::NoteLabel));
    note_[1]->setText(caption(C::ModelNote));
}

QLineEdit* TEcrTypeForm::CountEdit(int field) const {
    return static_cast<QLineEdit*>(grid_->Field(field, 1));
}

// The form is refilled only when it was hidden, so showing an open form again keeps what is being
// typed; raising happens each time.
void TEcrTypeForm::ShowForm() {
    if (!isVisible()) {
        FormInit();
        show();
        grid_->Focus(DepNo, 1);
    }
    raise();
    activateWindow();
}

void TEcrTypeForm::FormInit() {
    grid_->SetCurrent(DepNo, 1);
    grid_->Reset();
    Fill(false);
    ApplyBusy(station_.DumpActive() || station_.ProgActive());
}

void TEcrTypeForm::Fill(bool keepTyped) {
    shownImage_.Note();
    // The typed text is taken before Show overwrites the field and is put back with Retype
    // afterwards.
    const std::optional<QString> typed = keepTyped ? grid_->TypedText() : std::optional<QString>();
    const Entry shown = Shown(station_.image().Model, station_.TotalKeyM());
    grid_->Show(DepNo, 1, FromStation(shown.depNo));
    grid_->Show(PluNo, 1, FromStation(shown.pluNo));
    grid_->Show(VatNo, 1, FromStation(shown.vatNo));
    grid_->Show(CurrNo, 1, FromStation(shown.currNo));
    if (typed) grid_->Retype(*typed);
    // A negative index means the register's width is not one of LineLens.
    if (shown.lineLenIndex >= 0) {
        prLen_->button(shown.lineLenIndex)->setChecked(true);
    } else {
        // A width of the register's own: no choice is shown as if it were made.
        prLen_->setExclusive(false);
        for (QAbstractButton* button : prLen_->buttons())
            button->setChecked(false);
        prLen_->setExclusive(true);
    }
    // Id 1 is Yes and id 0 is No, matching the captions.
    limit_->button(shown.entryLimit ? 1 : 0)->setChecked(true);
    ean_->button(shown.barCode ? 1 : 0)->setChecked(true);
    valuPres_->setChecked(shown.currencies);
    checkBox1_->setChecked(shown.totalKeyM);
    edit1_->setText(FromStation(station_.defaults().receiptFontName));
}

// While a transfer runs nothing here can be changed.
void TEcrTypeForm::ApplyBusy(bool busy) {
    busyDrawn_ = busy;
    grid_->SetReadOnly(busy);
    for (QGroupBox* group : groups_)
        group->setEnabled(!busy);
    button1_->setEnabled(!busy);
}

bool TEcrTypeForm::Validate() {
    Entry entry;
    entry.depNo = ToStation(CountEdit(DepNo)->text());
    entry.pluNo = ToStation(CountEdit(PluNo)->text());
    entry.vatNo = ToStation(CountEdit(VatNo)->text());
    entry.currNo = ToStation(CountEdit(CurrNo)->text());
    entry.entryLimit = limit_->checkedId() == 1;
    entry.barCode = ean_->checkedId() == 1;
    entry.currencies = valuPres_->isChecked();
    entry.totalKeyM = checkBox1_->isChecked();
    // checkedId gives -1 when no width is chosen, so Commit receives -1 then.
    entry.lineLenIndex = prLen_->checkedId();
    EcrConfigImage& image = station_.image();
    const Outcome outcome = Commit(image.Model, entry);
    // Each wrong field gets its own ShowInfo message.
    for (Field field : outcome.invalid) {
        station_.ShowInfo(WrongData);
        // The focus goes to each wrong field in turn, and so stays on the last.
        grid_->SetCurrent(field, 1);
    }
    if (outcome.changed) {
        // The model is part of the data file: a changed one is a change to save.
        image.Modified = true;
        shownImage_.EditedHere();
    }
    // The defaults are saved even when some field is wrong, keeping whatever Commit did store.
    station_.SaveDefaults();
    return outcome.invalid.empty();
}

// Marks the image modified only when TotalKey really changes between 'm' and 'X'; the station's
// flag is set in either case.
void TEcrTypeForm::TotalKeyClicked(bool on) {
    station_.SetTotalKeyM(on);
    EcrModel& model = station_.image().Model;
    const char key = on ? 'm' : 'X';
    if (model.TotalKey == key) return;
    model.TotalKey = key;
    station_.image().Modified = true;
    shownImage_.EditedHere();
}

void TEcrTypeForm::SetReceiptFont(const QString& family) {
    station_.defaults().receiptFontName = ToStation(family);
    edit1_->setText(family);
    station_.SaveDefaults();
}

void TEcrTypeForm::ChooseFont() {
    // The dialog starts from the last font chosen in it, or from the receipt font when none is
    // kept; SetReceiptFont updates only the receipt font.
    const std::string& start = station_.defaults().fontDialogFontName;
    bool ok = false;
    const QFont font = QFontDialog::getFont(
        &ok, ReceiptFont(start.empty() ? station_.defaults().receiptFontName : start), this);
    if (ok) SetReceiptFont(font.family());
}

// A hidden form has nothing being typed and always succeeds.
bool TEcrTypeForm::CommitTyped() {
    return !isVisible() || grid_->LeaveCurrent();
}

void TEcrTypeForm::closeEvent(QCloseEvent* event) {
    // A wrong field keeps the window open.
    if (!grid_->LeaveCurrent()) {
        event->ignore();
        return;
    }
    event->accept();
}

void TEcrTypeForm::Render() {
    // Nothing is drawn while the grid validates, so Fill cannot rewrite the fields that Validate
    // is reading.
    if (grid_->Validating()) return;
    const bool busy = station_.DumpActive() || station_.ProgActive();
    if (busy != busyDrawn_) {
        // On entering busy, the typed count is stored before the fields turn read-only; a wrong
        // one is simply not stored.
        if (busy) CommitTyped();
        ApplyBusy(busy);
    }
    // A type read or a loaded file sets the parameters again: show them as
    // they now are.
    if (isVisible() && shownImage_.Moved()) Fill(true);
}
