/*
 * Shows the station's monitor lines as caption and value pairs, two check boxes, and a byte log
 * list that is visible only while the station's log is enabled. Render redraws the values and the
 * log, each only when its own revision moved. The log is appended in steps: byteLogLines_ counts
 * the lines already added, and a shorter log means it started again. The check boxes only forward
 * their toggles as signals.
 */
#include "Rs232MonitorTab.h"

#include "StationText.h"
#include "engine/Station.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>

#include <algorithm>

namespace {

// The design texts of the tab; no caption entry replaces them.
constexpr const char* kLineCaptions[11] = {"",
                                           "New SKU Status",
                                           "ECR       :",
                                           "Input       :",
                                           "Output    :",
                                           "Transfer Status",
                                           "On Line ECR's",
                                           "",
                                           "",
                                           "Buffers Status",
                                           ""};

} // namespace

Rs232MonitorTab::Rs232MonitorTab(const Station& station, QWidget* parent)
    : QWidget(parent), station_(station) {
    auto* layout = new QHBoxLayout(this);
    auto* values = new QGridLayout;
    // values_ and the caption table are indexed from 1, so LineCount may not exceed 10; index 0
    // stays empty.
    for (int line = 1; line <= MonitorState::LineCount; ++line) {
        auto* caption = new QLabel(kLineCaptions[line]);
        auto* value = new QLabel;
        value->setObjectName(QString("Label%1").arg(line));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        values_[static_cast<size_t>(line)] = value;
        values->addWidget(caption, line - 1, 0);
        values->addWidget(value, line - 1, 1);
    }
    values->setColumnStretch(1, 1);
    // The stretched row is the empty one between the last value and the check boxes, so the values
    // stay at the top and the boxes move down.
    values->setRowStretch(MonitorState::LineCount, 1);
    logRxTx_ = new QCheckBox("Log Rx/Tx");
    logRxTx_->setObjectName("LogRxTx");
    saveReceipts_ = new QCheckBox("Salva immagine scontrino");
    saveReceipts_->setObjectName("CheckBox1");
    values->addWidget(logRxTx_, MonitorState::LineCount + 1, 0, 1, 2);
    values->addWidget(saveReceipts_, MonitorState::LineCount + 2, 0, 1, 2);
    layout->addLayout(values, 1);

    byteLog_ = new QListWidget;
    byteLog_->setObjectName("ListBox1");
    byteLog_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    byteLog_->setUniformItemSizes(true);
    // Hidden until DrawByteLog finds the station's log enabled.
    byteLog_->setVisible(false);
    layout->addWidget(byteLog_, 1);

    // Signal to signal: the toggle goes out unchanged, and this tab does nothing else with it.
    connect(logRxTx_, &QCheckBox::toggled, this, &Rs232MonitorTab::LogRxTxToggled);
    connect(saveReceipts_, &QCheckBox::toggled, this, &Rs232MonitorTab::SaveReceiptsToggled);
}

void Rs232MonitorTab::Render(const StationChanges& now) {
    // Separate revisions: a new byte does not redraw the labels, and a status change does not
    // touch the log.
    if (valuesDrawn_.Changed(now.monitor)) DrawValues();
    if (byteLogDrawn_.Changed(now.byteLog)) DrawByteLog();
}

void Rs232MonitorTab::DrawValues() {
    for (int line = 1; line <= MonitorState::LineCount; ++line)
        values_[static_cast<size_t>(line)]->setText(
            FromStation(station_.monitor().Line(static_cast<MonitorLine>(line))));
}

void Rs232MonitorTab::DrawByteLog() {
    const ByteLog& log = station_.byteLog();
    byteLog_->setVisible(log.Enabled());
    const auto& lines = log.Lines();
    // The log is cleared now and then; anything shorter than what was drawn
    // means it started again.
    if (lines.size() < byteLogLines_) {
        byteLog_->clear();
        byteLogLines_ = 0;
    }
    for (size_t i = byteLogLines_; i < lines.size(); ++i)
        byteLog_->addItem(FromStation(lines[i]));
    byteLogLines_ = lines.size();
    // The last line of the station's window, TopLine + VisibleLines - 1, is brought into view,
    // clamped to the log's last line: TopLine 100 with 20 visible lines shows item 119; the count
    // check keeps lines.size() - 1 from wrapping on an empty log.
    if (byteLog_->count() > 0)
        byteLog_->scrollToItem(byteLog_->item(static_cast<int>(
            std::min<size_t>(log.TopLine() + ByteLog::VisibleLines - 1, lines.size() - 1))));
}
