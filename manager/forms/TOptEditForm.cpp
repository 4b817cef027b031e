/*
 * Builds and drives a window for the register's general options: check boxes for single bits of
 * the options word, radio groups for header line and baud rate, and three number fields held in an
 * EditGrid. FormInit fills every control from the station's image. The numbers are committed one
 * at a time through ValidateNumber as the grid leaves them, while boxes and radios are gathered
 * into Choices and stored only by closeEvent. Render and changeEvent refill the form when the busy
 * state or the image changes, and the form is disabled while a dump or programming runs.
 */
#include "TOptEditForm.h"

#include "EditGrid.h"
#include "StationText.h"
#include "common/CaptionIndex.h"
#include "edit/OptEdit.h"
#include "engine/Station.h"
#include "image/EcrConfigImage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using namespace OptEdit;

// Groups of the form, by caption: printer options, printed header lines,
// double height, communication, baud rate, VAT options, miscellaneous.
enum Group { Printer, HeadLines, Double, Communication, Baud, Vat, Misc };

// Object names of the number edits, indexed by field minus one, so field 1 takes kNumberNames[0].
const char* const kNumberNames[] = {"PrDisc", "PrMarkup", "CashNum"};

// One check box per entry: bit is both its slot in boxes_ and its index in Choices::bits, caption
// is the station caption index for its text, and group is the group box that holds it.
struct BoxOfBit {
    int bit;
    const char* name;
    int caption;
    Group group;
};
namespace C = CaptionIndex;
// Every group named here needs a layout in Build's layouts array; HeadLines, Baud and Misc have
// none there.
const BoxOfBit kBoxes[] = {
    {TrailPrint, "TrailPrint", C::TrailerPrinted, Printer},
    {HeaderDouble1, "H1double", C::FirstHeaderLine, Double},
    {HeaderDouble1 + 1, "H2double", C::FirstHeaderLine + 1, Double},
    {HeaderDouble1 + 2, "H3double", C::FirstHeaderLine + 2, Double},
    {HeaderDouble1 + 3, "H4double", C::FirstHeaderLine + 3, Double},
    {HeaderDouble1 + 4, "H5double", C::FirstHeaderLine + 4, Double},
    {TrailDouble, "TrailDouble", C::TrailerLine, Double},
    {TxPrint, "TxPrint", C::TxPrinterLines, Communication},
    {VatItems, "VatItems", C::VatIdOnItems, Vat},
    {VatPrint, "VatPrint", C::VatPrintout, Vat},
    {AddOn, "AddOn", C::AddOnVat, Vat},
    {TaxOpt, "TaxOpt", C::TaxOption, Vat},
};

// Makes count radio buttons with ids 0 to count-1 stacked in box, so checkedId gives the index
// directly; the texts are left to the caller, and the group is owned by box.
QButtonGroup* Radios(QGroupBox* box, int count, const char* name) {
    auto* group = new QButtonGroup(box);
    group->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < count; ++i) {
        auto* radio = new QRadioButton;
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    return group;
}

} // namespace

TOptEditForm::TOptEditForm(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window), station_(station), shownImage_(station) {
    setObjectName("OptEditForm");
    grid_ = new EditGrid(3, 1, this);
    // The grid has one column, so the column is dropped and the grid row is the number field, 1 to
    // 3.
    grid_->validate = [this](int row, int) { return ValidateNumber(row); };
    // Build must run after grid_ exists, because it places the number edits in it, and before
    // ApplyCaptions, which writes into the widgets Build makes.
    Build();
    ApplyCaptions();
    move(10, 10);
}

void TOptEditForm::Build() {
    auto* outer = new QVBoxLayout(this);
    body_ = new QWidget;
    outer->addWidget(body_);
    auto* layout = new QGridLayout(body_);
    // groups_ is indexed by the Group enum, so its seven entries follow the enum's order.
    for (auto*& group : groups_)
        group = new QGroupBox;
    headLine_ = Radios(groups_[HeadLines], 4, "HeadLine");
    baud_ = Radios(groups_[Baud], 4, "Baud");
    for (int i = 0; i < 4; ++i)
        baud_->button(i)->setText(BaudChoices[i]);
    // The header-line and baud groups sit inside the printer and communication groups, not in the
    // outer grid.
    auto* printer = new QVBoxLayout(groups_[Printer]);
    printer->addWidget(groups_[HeadLines]);
    auto* doubles = new QVBoxLayout(groups_[Double]);
    auto* communication = new QVBoxLayout(groups_[Communication]);
    communication->addWidget(groups_[Baud]);
    auto* vat = new QVBoxLayout(groups_[Vat]);
    // Indexed by Group like groups_; the null slots belong to groups that no kBoxes entry uses.
    QVBoxLayout* layouts[] = {printer, nullptr, doubles, communication, nullptr, vat, nullptr};
    for (const BoxOfBit& b : kBoxes) {
        auto* box = new QCheckBox;
        box->setObjectName(b.name);
        boxes_[b.bit] = box;
        layouts[b.group]->addWidget(box);
    }
    // Added after the loop, so the trailer box sits between the header-line choice and the
    // double-height group.
    printer->addWidget(groups_[Double]);
    // The VAT options are the register's own business: not offered.
    groups_[Vat]->setVisible(false);

    auto* misc = new QGridLayout(groups_[Misc]);
    sconti_ = new QCheckBox;
    sconti_->setObjectName("ScontiEn");
    magg_ = new QCheckBox;
    magg_->setObjectName("MaggEn");
    dispTime_ = new QCheckBox;
    dispTime_->setObjectName("DispTime");
    misc->addWidget(sconti_, 0, 0, 1, 2);
    misc->addWidget(magg_, 1, 0, 1, 2);
    misc->addWidget(dispTime_, 2, 0, 1, 2);
    // Misc rows 0 to 2 hold the check boxes, so number fields 1 to 3 land on rows 3 to 5, with the
    // label in column 0 and the edit in column 1.
    for (int field = PresetDiscount; field <= EnabledCashiers; ++field) {
        auto* edit = new QLineEdit;
        edit->setObjectName(kNumberNames[field - 1]);
        edit->setMaxLength(Rule(static_cast<NumberField>(field)).width);
        grid_->Place(field, 1, edit);
        numberLabels_[field - 1] = new QLabel;
        misc->addWidget(numberLabels_[field - 1], 2 + field, 0);
        misc->addWidget(edit, 2 + field, 1);
    }
    // Discount and mark-up are set on the register itself.
    QWidget* const notOffered[] = {sconti_,          magg_,           NumberEdit(1), NumberEdit(2),
                                   numberLabels_[0], numberLabels_[1]};
    // Disabled as well as hidden, so these take neither focus nor input.
    for (QWidget* hidden : notOffered) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }
    // The printer group spans two rows of column 0; the right column stacks communication, VAT and
    // miscellaneous.
    layout->addWidget(groups_[Printer], 0, 0, 2, 1);
    layout->addWidget(groups_[Communication], 0, 1);
    layout->addWidget(groups_[Vat], 1, 1);
    layout->addWidget(groups_[Misc], 2, 1);
}

void TOptEditForm::ApplyCaptions() {
    auto caption = [this](int n) { return FromStation(station_.Caption(n)); };
    setWindowTitle(caption(C::OptionsTitle));
    // In Group order, matching groups_.
    const int groupCaptions[] = {C::PrinterOptionsGroup, C::HeaderLinesGroup, C::DoubleHeightGroup,
                                 C::CommunicationGroup,  C::BaudRateGroup,    C::VatOptionsGroup,
                                 C::MiscellaneousGroup};
    for (int g = 0; g < 7; ++g)
        groups_[g]->setTitle(caption(groupCaptions[g]));
    for (const BoxOfBit& b : kBoxes)
        boxes_[b.bit]->setText(caption(b.caption));
    sconti_->setText(caption(C::DiscountEnabled));
    magg_->setText(caption(C::MarkupEnabled));
    dispTime_->setText(caption(C::DisplayTimeOnIdle));
    // In field order, matching numberLabels_ and kNumberNames.
    const int numberCaptions[] = {C::PresetDiscount, C::PresetMarkup, C::EnabledCashiers};
    for (int i = 0; i < 3; ++i)
        numberLabels_[i]->setText(caption(numberCaptions[i]));
}

QLineEdit* TOptEditForm::NumberEdit(int field) const {
    // The cast holds because Build places a QLineEdit at column 1 of each number row.
    return static_cast<QLineEdit*>(grid_->Field(field, 1));
}

bool TOptEditForm::Busy() const {
    return station_.DumpActive() || station_.ProgActive();
}

void TOptEditForm::ShowForm() {
    // Only a hidden form is reset and refilled; an open one is just brought forward, keeping what
    // is being typed.
    if (!isVisible()) {
        // Enabled cashiers is the only number field left visible, so it becomes the current one.
        grid_->SetCurrent(EnabledCashiers, 1);
        grid_->Reset();
        // false drops any text left typed from an earlier showing.
        FormInit(false);
        show();
    }
    raise();
    activateWindow();
}

void TOptEditForm::FormInit(bool keepTyped) {
    // Noted at every fill; Render refills again only when shownImage_.Moved() reports after this.
    shownImage_.Note();
    // A number being typed stays: the activation that fills the form again
    // may be the operator coming back to it.
    const std::optional<QString> typed = keepTyped ? grid_->TypedText() : std::optional<QString>();
    const EcrConfigImage& image = station_.image();
    const Choices choices = Shown(image);
    baud_->button(choices.baudIndex)->setChecked(true);
    for (const BoxOfBit& b : kBoxes) {
        boxes_[b.bit]->setChecked(choices.bits[static_cast<size_t>(b.bit)]);
        // Bits the model does not offer stay visible but cannot be changed.
        boxes_[b.bit]->setEnabled(BitOffered(image.Model, b.bit));
    }
    // Closing therefore always clears these two bits.
    for (int bit : {TaxOpt, AddOn}) {
        boxes_[bit]->setChecked(false);
        boxes_[bit]->setEnabled(false);
    }
    const std::vector<std::string> heads = HeaderChoices(image.Model);
    // Four radios exist; those past the model's header choices are hidden. For example, with two
    // choices radios 2 and 3 disappear.
    for (int i = 0; i < 4; ++i) {
        QAbstractButton* radio = headLine_->button(i);
        radio->setVisible(i < static_cast<int>(heads.size()));
        if (i < static_cast<int>(heads.size()))
            radio->setText(FromStation(heads[static_cast<size_t>(i)]));
    }
    // With no header choices, no radio is set here.
    if (!heads.empty()) headLine_->button(choices.headLineIndex)->setChecked(true);
    sconti_->setChecked(choices.discountEnabled);
    magg_->setChecked(choices.markupEnabled);
    dispTime_->setChecked(choices.displayTime);
    for (int field = PresetDiscount; field <= EnabledCashiers; ++field)
        grid_->Show(field, 1, FromStation(Shown(image, static_cast<NumberField>(field))));
    // Put back after the numbers are shown, so the refill does not overwrite an entry in progress.
    if (typed) grid_->Retype(*typed);
    // busyDrawn_ records the busy state this fill drew, which Render compares against.
    busyDrawn_ = Busy();
    body_->setEnabled(!busyDrawn_);
    grid_->SetReadOnly(busyDrawn_);
}

bool TOptEditForm::ValidateNumber(int field) {
    const auto number = static_cast<NumberField>(field);
    const EditOutcome outcome =
        Commit(station_.image(), number, ToStation(NumberEdit(field)->text()));
    // A wrong entry shows the WrongData message and returns false to the grid.
    if (outcome == EditOutcome::Invalid) {
        station_.ShowInfo(WrongData);
        return false;
    }
    // Only a real store is reported to shownImage_; other outcomes that are not Invalid change
    // nothing.
    if (outcome == EditOutcome::Stored) shownImage_.EditedHere();
    return true;
}

bool TOptEditForm::CommitTyped() {
    // A hidden form has nothing being typed, so it reports success.
    return !isVisible() || grid_->LeaveCurrent();
}

void TOptEditForm::closeEvent(QCloseEvent* event) {
    // A number that fails its check keeps the window open.
    if (!grid_->LeaveCurrent()) {
        event->ignore();
        return;
    }
    // While busy the boxes are not stored, but the window still closes.
    if (!Busy()) {
        Choices choices;
        // checkedId is -1 when no radio is checked; max turns that into choice 0.
        choices.baudIndex = std::max(0, baud_->checkedId());
        for (const BoxOfBit& b : kBoxes)
            choices.bits[static_cast<size_t>(b.bit)] = boxes_[b.bit]->isChecked();
        choices.headLineIndex = std::max(0, headLine_->checkedId());
        choices.discountEnabled = sconti_->isChecked();
        choices.markupEnabled = magg_->isChecked();
        choices.displayTime = dispTime_->isChecked();
        if (Close(station_.image(), choices)) shownImage_.EditedHere();
    }
    event->accept();
}

void TOptEditForm::changeEvent(QEvent* event) {
    // Every activation shows the image again: boxes changed and not stored by
    // a close are dropped, as the operator sees them go.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && grid_->Valid()) FormInit();
    QWidget::changeEvent(event);
}

void TOptEditForm::Render() {
    // Nothing is redrawn while the grid is checking a field, because a refill would replace the
    // field texts under that check.
    if (grid_->Validating()) return;
    const bool busy = Busy();
    // When busy has just begun, the number being typed is committed first; the result of that
    // commit is not used.
    if (busy != busyDrawn_ && busy) CommitTyped();
    // Example: busy turning off on an open form refills and re-enables it. On a hidden form only
    // busyDrawn_ follows, and ShowForm's fill catches up later.
    if (isVisible() && (busy != busyDrawn_ || shownImage_.Moved()))
        FormInit();
    else
        busyDrawn_ = busy;
}
