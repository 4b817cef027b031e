/*
 * Builds a modeless dialog of eight register buttons, with a password field and a service-code
 * field, and draws it from the station's selection model. Each user action goes to the model or
 * the station first, and Render then redraws every widget from the model, which also decides
 * whether the window is shown, hidden or raised. The rendering_ flag keeps Render's own setChecked
 * calls from feeding their toggled signals back into the model. raisedFor_ remembers the model's
 * raise counter, so each new raise request brings the window forward once.
 */
#include "TEcrSel.h"

#include "StationText.h"
#include "common/CaptionIndex.h"
#include "engine/Station.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TEcrSel::TEcrSel(Station& station, QWidget* parent) : QDialog(parent), station_(station) {
    setObjectName("EcrSel");
    setModal(false);
    groupBox1_ = new QGroupBox;
    groupBox1_->setObjectName("GroupBox1");
    auto* grid = new QGridLayout(groupBox1_);
    for (int ecr = 1; ecr <= 8; ++ecr) {
        // Both sets sit at the same places; only one is visible at a time.
        auto* box = new QCheckBox(QString::number(ecr));
        box->setObjectName(QString("CheckBox%1").arg(ecr));
        auto* radio = new QRadioButton(QString::number(ecr));
        radio->setObjectName(QString("RadioButton%1").arg(ecr));
        // The model keeps the radio choice exclusive; letting Qt do it as
        // well would fight the model when nothing is to be ticked.
        radio->setAutoExclusive(false);
        // Both arrays hold nine slots and slot 0 stays null, so register numbers 1 to 8 index them
        // directly.
        checkBoxes_[static_cast<size_t>(ecr)] = box;
        radioButtons_[static_cast<size_t>(ecr)] = radio;
        // Two rows of four: register 6 gives row (6-1)/4 = 1 and column (6-1)%4 = 1.
        grid->addWidget(box, (ecr - 1) / 4, (ecr - 1) % 4);
        grid->addWidget(radio, (ecr - 1) / 4, (ecr - 1) % 4);
        // While Render sets the buttons, their toggled signals are ignored; only a user's click
        // changes the model.
        connect(box, &QCheckBox::toggled, this, [this, ecr](bool on) {
            if (rendering_) return;
            station_.selection().SetTicked(ecr, on);
            Render();
        });
        connect(radio, &QRadioButton::toggled, this, [this, ecr](bool on) {
            if (rendering_) return;
            station_.selection().SetTicked(ecr, on);
            Render();
        });
    }
    label1_ = new QLabel;
    label1_->setObjectName("Label1");
    maskEdit1_ = new QLineEdit;
    maskEdit1_->setObjectName("MaskEdit1");
    maskEdit1_->setMaxLength(9);
    // The password is echoed as dots and limited to nine characters.
    maskEdit1_->setEchoMode(QLineEdit::Password);
    label2_ = new QLabel;
    label2_->setObjectName("Label2");
    maskEdit2_ = new QLineEdit;
    maskEdit2_->setObjectName("MaskEdit2");
    button1_ = new QPushButton;
    button1_->setObjectName("Button1");
    button1_->setDefault(true);
    button2_ = new QPushButton;
    button2_->setObjectName("Button2");

    auto* fields = new QGridLayout;
    fields->addWidget(label1_, 0, 0);
    fields->addWidget(maskEdit1_, 0, 1);
    fields->addWidget(label2_, 1, 0);
    fields->addWidget(maskEdit2_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(button1_);
    buttons->addWidget(button2_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(groupBox1_);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // textEdited fires only for typing, not for Render's setText, so this needs no rendering_
    // guard.
    connect(maskEdit1_, &QLineEdit::textEdited, this, [this](const QString& text) {
        station_.selection().EnterPassword(ToStation(text));
        Render();
    });
    connect(maskEdit2_, &QLineEdit::textEdited, this, [this](const QString& text) {
        station_.selection().EnterService(ToStation(text));
        Render();
    });
    connect(button1_, &QPushButton::clicked, this, &TEcrSel::Button1Click);
    connect(button2_, &QPushButton::clicked, this, &TEcrSel::Button2Click);
    // Captions are set before the first Render, which may already show the dialog.
    FormCreate();
    Render();
}

void TEcrSel::FormCreate() {
    move(10, 10);
    setWindowTitle(FromStation(station_.Caption(CaptionIndex::SelectEcrTitle)));
    groupBox1_->setTitle(FromStation(station_.Caption(CaptionIndex::EcrGroup)));
    label1_->setText(FromStation(station_.Caption(CaptionIndex::Password)));
    label2_->setText(FromStation(station_.Caption(CaptionIndex::ServiceCode)));
    button1_->setText(FromStation(station_.Caption(CaptionIndex::Ok)));
    button2_->setText(FromStation(station_.Caption(CaptionIndex::Cancel)));
}

void TEcrSel::Render() {
    const TargetSelection& model = station_.selection();
    rendering_ = true;
    bool radio = model.CurrentVariant() == TargetSelection::Variant::RadioButtons;
    for (int ecr = 1; ecr <= 8; ++ecr) {
        QCheckBox* box = checkBoxes_[static_cast<size_t>(ecr)];
        QRadioButton* button = radioButtons_[static_cast<size_t>(ecr)];
        box->setVisible(!radio);
        button->setVisible(radio);
        // Only the visible set is checked and enabled; the hidden set keeps whatever it last had.
        QAbstractButton* shown = radio ? static_cast<QAbstractButton*>(button) : box;
        shown->setChecked(model.Ticked(ecr));
        shown->setEnabled(model.Enabled(ecr));
    }
    label1_->setVisible(model.PasswordShown());
    maskEdit1_->setVisible(model.PasswordShown());
    label2_->setVisible(model.ServiceCodeShown());
    maskEdit2_->setVisible(model.ServiceCodeShown());
    // The text is set only when it differs, so a field being typed in keeps its cursor.
    if (maskEdit1_->text() != FromStation(model.PasswordField()))
        maskEdit1_->setText(FromStation(model.PasswordField()));
    if (maskEdit2_->text() != FromStation(model.ServiceField()))
        maskEdit2_->setText(FromStation(model.ServiceField()));
    button1_->setEnabled(model.OkEnabled());
    rendering_ = false;

    // Show and hide come after rendering_ is cleared, so toggled signals during showing are
    // handled normally.
    if (model.Visible() && !isVisible()) show();
    if (!model.Visible() && isVisible()) hide();
    // A raise happens only when the request counter has moved since the last Render while visible.
    if (model.Visible() && model.RaiseRequests() != raisedFor_) {
        raise();
        activateWindow();
    }
    raisedFor_ = model.RaiseRequests();
}

void TEcrSel::Button1Click() {
    station_.ConfirmSelection();
    Render();
}

void TEcrSel::Button2Click() {
    station_.CancelSelection();
    Render();
}

// A close while the model is already hidden cancels nothing, so a finished selection is not
// cancelled twice.
void TEcrSel::closeEvent(QCloseEvent* event) {
    // Closing the dialog's window is a Cancel: the command must not wait on.
    if (station_.selection().Visible()) station_.CancelSelection();
    event->accept();
}
