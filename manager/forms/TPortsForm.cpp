/*
 * Shows one row per register, 1 to 8, with a port name edit and a radio group of the PortsConfig
 * baud choices, mirroring the station's PortsForm model. Render opens, hides and raises the window
 * as that model says, and loads the fields only when the window opens. SavePorts writes the fields
 * back into the model and has the station save them whenever the window loses activation or
 * closes.
 */
#include "TPortsForm.h"

#include "StationText.h"
#include "common/CaptionIndex.h"
#include "engine/Station.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

TPortsForm::TPortsForm(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window), station_(station) {
    setObjectName("PortsForm");
    auto* grid = new QGridLayout(this);
    ecrHeading_ = new QLabel;
    portHeading_ = new QLabel;
    baudHeading_ = new QLabel;
    grid->addWidget(ecrHeading_, 0, 0);
    grid->addWidget(portHeading_, 0, 1);
    grid->addWidget(baudHeading_, 0, 2, 1, 4);
    // porta_ and baud_ are indexed by register number, so their slot 0 is never filled.
    for (int ecr = 1; ecr <= 8; ++ecr) {
        grid->addWidget(new QLabel(QString::number(ecr)), ecr, 0);
        auto* edit = new QLineEdit;
        edit->setObjectName(QString("Porta%1").arg(ecr));
        edit->setMinimumWidth(220);
        porta_[static_cast<size_t>(ecr)] = edit;
        grid->addWidget(edit, ecr, 1);
        auto* group = new QButtonGroup(this);
        group->setObjectName(QString("Baud%1").arg(ecr));
        for (int item = 0; item < static_cast<int>(PortsConfig::BaudChoices.size()); ++item) {
            auto* button = new QRadioButton(
                QString::number(PortsConfig::BaudChoices[static_cast<size_t>(item)]));
            // Button ids are indexes into BaudChoices, the same numbers the model's baudIndex
            // holds.
            group->addButton(button, item);
            grid->addWidget(button, ecr, 2 + item);
        }
        baud_[static_cast<size_t>(ecr)] = group;
    }
    move(10, 10);
}

void TPortsForm::Render() {
    const PortsForm& model = station_.portsForm();
    if (model.visible && !isVisible()) {
        // The texts are set each time the form is opened.
        setWindowTitle(FromStation(station_.Caption(CaptionIndex::PortsTitle)));
        ecrHeading_->setText(FromStation(station_.Caption(CaptionIndex::EcrHeading)));
        portHeading_->setText(FromStation(station_.Caption(CaptionIndex::SerialPort)));
        baudHeading_->setText(FromStation(station_.Caption(CaptionIndex::BaudRate)));
        for (int ecr = 1; ecr <= 8; ++ecr) {
            porta_[static_cast<size_t>(ecr)]->setText(
                FromStation(model.portText[static_cast<size_t>(ecr)]));
            // An index with no button leaves the group's earlier check in place.
            if (QAbstractButton* b = baud_[static_cast<size_t>(ecr)]->button(
                    model.baudIndex[static_cast<size_t>(ecr)]))
                b->setChecked(true);
        }
        show();
    }
    if (!model.visible && isVisible()) hide();
    // A change in raiseRequests since the last Render raises the window once.
    if (model.visible && model.raiseRequests != raisedFor_) {
        raise();
        activateWindow();
    }
    // Taken even while hidden, so a request made while hidden is not acted on later.
    raisedFor_ = model.raiseRequests;
}

void TPortsForm::SavePorts() {
    // A call while a save is running, or while the model is closed, does nothing.
    if (saving_ || !station_.portsForm().visible) return;
    saving_ = true;
    PortsForm& model = station_.portsForm();
    for (int ecr = 1; ecr <= 8; ++ecr) {
        model.portText[static_cast<size_t>(ecr)] =
            ToStation(porta_[static_cast<size_t>(ecr)]->text());
        int item = baud_[static_cast<size_t>(ecr)]->checkedId();
        // With no baud checked, index 2 is stored.
        model.baudIndex[static_cast<size_t>(ecr)] = item < 0 ? 2 : item;
    }
    station_.SavePorts();
    saving_ = false;
    // Redrawn afterwards, so the window follows any change the save made to the model.
    Render();
}

void TPortsForm::changeEvent(QEvent* event) {
    // The settings are taken over whenever the form stops being the active
    // window, as the operator moves on to anything else.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) SavePorts();
    QWidget::changeEvent(event);
}

void TPortsForm::closeEvent(QCloseEvent* event) {
    SavePorts();
    event->accept();
}
