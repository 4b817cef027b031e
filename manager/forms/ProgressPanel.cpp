/*
 * Shows the station's transfer progress below the tabs: a title, the Completion caption with the
 * current item, and two bars on a grid. The constructor builds the widgets once. ApplyCaptions
 * sets the one fixed caption, and Render copies the station's progress state into the widgets.
 */
#include "ProgressPanel.h"

#include "StationText.h"
#include "common/CaptionIndex.h"
#include "engine/Station.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

ProgressPanel::ProgressPanel(const Station& station, QWidget* parent)
    : QWidget(parent), station_(station) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    title_ = new QLabel;
    title_->setObjectName("ProgressTitle");
    completion_ = new QLabel;
    completion_->setObjectName("Completion");
    item_ = new QLabel;
    item_->setObjectName("ProgressItem");
    bar1_ = new QProgressBar;
    bar1_->setObjectName("ProgressBar1");
    // Both bars use ProgressState::Maximum as their range, so the state's values go in as they
    // are.
    bar1_->setRange(0, ProgressState::Maximum);
    bar2_ = new QProgressBar;
    bar2_->setObjectName("ProgressBar2");
    bar2_->setRange(0, ProgressState::Maximum);
    layout->addWidget(title_, 0, 0);
    layout->addWidget(bar1_, 0, 1);
    layout->addWidget(completion_, 1, 0);
    layout->addWidget(bar2_, 1, 1);
    layout->addWidget(item_, 1, 2);
    // Only the bars' column stretches, taking the spare width.
    layout->setColumnStretch(1, 1);
}

void ProgressPanel::ApplyCaptions() {
    completion_->setText(FromStation(station_.Caption(CaptionIndex::Completion)));
}

void ProgressPanel::Render(const StationChanges& now) {
    // Nothing is touched unless the progress revision moved.
    if (!drawn_.Changed(now.progress)) return;
    const ProgressState& p = station_.progress();
    title_->setText(FromStation(p.Title()));
    item_->setText(FromStation(p.ItemText()));
    title_->setVisible(p.Visible());
    completion_->setVisible(p.Visible());
    item_->setVisible(p.Visible());
    bar1_->setVisible(p.Visible());
    bar1_->setValue(p.Bar1());
    // The second bar needs both flags; its value is set even while hidden, so it is current once
    // shown.
    bar2_->setVisible(p.Visible() && p.Bar2Visible());
    bar2_->setValue(p.Bar2());
}
