/*
 * Shows the receipt lines of four consecutive registers side by side, each column a heading label
 * over a list. The constructor builds the widgets, ApplyCaptions sets the heading texts and the
 * receipt font from the station, and Render draws only when drawn_ reports a new receipts
 * revision. DrawList compares each list with the station's current lines for that register and
 * rebuilds only the lists whose text differs.
 */
#include "ReceiptMonitorTab.h"

#include "ReceiptFont.h"
#include "StationText.h"
#include "common/CaptionIndex.h"
#include "engine/Station.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>

namespace {

// Header1, Header2, Header3, Header5 head registers 1-4 (the form's own
// numbering skips Header4, which is a menu item).
constexpr const char* kHeadingNames[9] = {"",        "Header1", "Header2", "Header3", "Header5",
                                          "Header6", "Header7", "Header8", "Header9"};

} // namespace

ReceiptMonitorTab::ReceiptMonitorTab(const Station& station, int firstEcr, QWidget* parent)
    : QWidget(parent), station_(station), firstEcr_(firstEcr) {
    auto* grid = new QGridLayout(this);
    for (int k = 0; k < EcrsPerTab; ++k) {
        const int ecr = firstEcr_ + k;
        auto* heading = new QLabel;
        // kHeadingNames is indexed by register number from 1 to 8, so firstEcr_ plus three must
        // not exceed 8; index 0 is never used.
        heading->setObjectName(kHeadingNames[ecr]);
        auto* list = new QListWidget;
        list->setObjectName(QString("Receipt%1").arg(ecr));
        // The lists only display lines: nothing can be selected and they take no keyboard focus.
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setFocusPolicy(Qt::NoFocus);
        headings_[static_cast<size_t>(k)] = heading;
        lists_[static_cast<size_t>(k)] = list;
        grid->addWidget(heading, 0, k);
        grid->addWidget(list, 1, k);
    }
}

QListWidget* ReceiptMonitorTab::ReceiptList(int ecr) const {
    const int k = ecr - firstEcr_;
    // Registers outside this tab give null; for example, with firstEcr_ 5, register 3 gives k =
    // -2.
    return k >= 0 && k < EcrsPerTab ? lists_[static_cast<size_t>(k)] : nullptr;
}

void ReceiptMonitorTab::ApplyCaptions() {
    const QFont font = ReceiptFont(station_.defaults().receiptFontName);
    for (int k = 0; k < EcrsPerTab; ++k) {
        const int ecr = firstEcr_ + k;
        headings_[static_cast<size_t>(k)]->setText(
            FromStation(station_.Caption(CaptionIndex::FirstReceiptHeading + ecr - 1)));
        lists_[static_cast<size_t>(k)]->setFont(font);
    }
}

void ReceiptMonitorTab::Render(const StationChanges& now) {
    if (!drawn_.Changed(now.receipts)) return;
    for (int k = 0; k < EcrsPerTab; ++k)
        DrawList(firstEcr_ + k);
}

void ReceiptMonitorTab::DrawList(int ecr) {
    // DrawList is only called with registers of this tab, so the list is never null here.
    QListWidget* list = ReceiptList(ecr);
    QStringList texts;
    for (const std::string& line : station_.receipts().Lines(ecr))
        texts << FromStation(line);
    // A line for one register changes the revision of all eight; the lists
    // that did not change keep their scroll position.
    bool same = list->count() == texts.size();
    for (int i = 0; same && i < list->count(); ++i)
        same = list->item(i)->text() == texts[i];
    if (same) return;
    list->clear();
    list->addItems(texts);
    // After a rebuild the view jumps to the newest line, at the bottom.
    list->scrollToBottom();
}
