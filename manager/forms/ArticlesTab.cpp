#include "ArticlesTab.h"

#include "StationText.h"
#include "common/CaptionIndex.h"
#include "engine/Station.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

ArticlesTab::ArticlesTab(const Station& station, QWidget* parent)
    : QWidget(parent), station_(station) {
    auto* row = new QHBoxLayout(this);
    auto add = [row]<typename W>(W* widget, const char* name) {
        if (name) widget->setObjectName(name);
        row->addWidget(widget);
        return widget;
    };
    search_ = add(new QLabel, "Label31");
    add(new QLineEdit, nullptr);
    byCode_ = add(new QRadioButton, "ByCode");
    byName_ = add(new QRadioButton, "ByName");
    filter_ = add(new QLabel, "FilterLabel");
    add(new QLineEdit, nullptr);
    sortBy_ = add(new QLabel, "Label32");
    add(new QComboBox, nullptr);
    editDone_ = add(new QPushButton, "EditDone");
    row->addStretch(1);
    setEnabled(false);
}

void ArticlesTab::ApplyCaptions() {
    auto caption = [this](int n) { return FromStation(station_.Caption(n)); };
    search_->setText(caption(CaptionIndex::Search));
    byCode_->setText(caption(CaptionIndex::ByCode));
    byName_->setText(caption(CaptionIndex::ByName));
    filter_->setText(caption(CaptionIndex::Filter));
    sortBy_->setText(caption(CaptionIndex::SortBy));
    editDone_->setText(caption(CaptionIndex::EditDone));
}
