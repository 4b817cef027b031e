#include "OnlineStatusBar.h"

#include "StationText.h"
#include "engine/CaptionIndex.h"
#include "engine/Station.h"

#include <QLabel>
#include <QStatusBar>

OnlineStatusBar::OnlineStatusBar(QStatusBar* bar, const Station& station)
    : QObject(bar), station_(station) {
    dataOra_ = new QLabel;
    dataOra_->setObjectName("DataOra");
    bar->addWidget(dataOra_);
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

void OnlineStatusBar::ShowHeartbeat() {
    heartbeat_->setText(QString::fromStdString(station_.Heartbeat()));
}
