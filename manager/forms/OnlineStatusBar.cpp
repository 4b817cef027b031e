#include "OnlineStatusBar.h"

#include "StationText.h"
#include "common/CaptionIndex.h"
#include "engine/PortProblem.h"
#include "engine/Station.h"

#include <QLabel>
#include <QStatusBar>

OnlineStatusBar::OnlineStatusBar(QStatusBar* bar, const Station& station)
    : QObject(bar), station_(station) {
    dataOra_ = new QLabel;
    dataOra_->setObjectName("DataOra");
    bar->addWidget(dataOra_);
    // A long message (an archive's path) is cut at the label's edge rather
    // than widening the window or reaching into the clock.
    message_ = new QLabel;
    message_->setObjectName("StatusMessage");
    message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(message_, 1);
    // Why a port did not open (a permission, a missing device): the one thing
    // on the bar the operator has to act on.
    portProblem_ = new QLabel;
    portProblem_->setObjectName("PortProblem");
    portProblem_->setStyleSheet("color: #c00000;");
    bar->addWidget(portProblem_);
    onlineCaption_ = new QLabel;
    onlineCaption_->setObjectName("Label29");
    bar->addPermanentWidget(onlineCaption_);
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        auto* indicator = new QLabel(QString::number(ecr));
        indicator->setObjectName(QString("Label%1").arg(20 + ecr));
        indicator->setMinimumWidth(14);
        indicator->setAlignment(Qt::AlignCenter);
        indicators_[static_cast<size_t>(ecr)] = indicator;
        bar->addPermanentWidget(indicator);
    }
    heartbeat_ = new QLabel(" ");
    heartbeat_->setObjectName("Label30");
    bar->addPermanentWidget(heartbeat_);
}

void OnlineStatusBar::ApplyCaptions() {
    onlineCaption_->setText(FromStation(station_.Caption(CaptionIndex::EcrOnLine)));
}

void OnlineStatusBar::Render(const StationChanges& now) {
    // Every opening of a port sets a monitor line, so the problems change
    // with the monitor's revision. They are the system's texts, not captions.
    if (drawnMonitor_.Changed(now.monitor))
        portProblem_->setText(QString::fromUtf8(PortProblemsLine(station_.PortProblems())));
    if (!drawn_.Changed(now.online)) return;
    dataOra_->setText(FromStation(station_.DateTimeText()));
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        QLabel* indicator = indicators_[static_cast<size_t>(ecr)];
        const bool online = station_.Online(ecr);
        // The clock changes every second, the indicators seldom; restyling
        // a label is not free.
        const QVariant shown = indicator->property("online");
        if (shown.isValid() && shown.toBool() == online) continue;
        QFont font = indicator->font();
        font.setBold(online);
        indicator->setFont(font);
        indicator->setStyleSheet(online ? "color: lime;" : "color: #808080;");
        indicator->setProperty("online", online);
    }
}

void OnlineStatusBar::ShowMessage(const QString& text) {
    message_->setText(text);
    message_->setToolTip(text);
}

QString OnlineStatusBar::Message() const {
    return message_->text();
}

void OnlineStatusBar::ShowHeartbeat() {
    heartbeat_->setText(QString::fromStdString(station_.Heartbeat()));
}
