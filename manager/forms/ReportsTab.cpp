#include "ReportsTab.h"

#include "ReceiptFont.h"
#include "StationText.h"
#include "engine/CaptionIndex.h"
#include "engine/Station.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ReportsTab::ReportsTab(const Station& station, QWidget* parent)
    : QWidget(parent), station_(station) {
    auto* layout = new QVBoxLayout(this);
    reportWin_ = new QPlainTextEdit;
    reportWin_->setObjectName("ReportWin");
    reportWin_->setReadOnly(true);
    reportWin_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(reportWin_, 1);
    auto* buttons = new QHBoxLayout;
    saveRep_ = new QPushButton;
    saveRep_->setObjectName("SaveRep");
    zeroEcr_ = new QPushButton;
    zeroEcr_->setObjectName("ZeroEcr");
    for (QPushButton* button : {saveRep_, zeroEcr_}) {
        button->setEnabled(false); // the reports come with their own work
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void ReportsTab::ApplyCaptions() {
    saveRep_->setText(FromStation(station_.Caption(CaptionIndex::SaveReport)));
    zeroEcr_->setText(FromStation(station_.Caption(CaptionIndex::Zeroize)));
    reportWin_->setFont(ReceiptFont(station_.defaults().receiptFontName));
}
