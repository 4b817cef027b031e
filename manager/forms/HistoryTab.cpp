/*
 * The History tab: its controls become a HistoryQuery in Ask, which opens the history through the
 * Opener, runs RunHistoryQuery, and shows the resulting HistoryTable in the grid and the chart
 * widget. answer_ is the single copy that the charts, CSV, PDF and printing read. Ask clears it
 * and disables the output buttons first, so a failed question leaves nothing stale to save. The
 * register menu is rebuilt from the history's report_ecr table each time it opens and on each Ask,
 * and Picked keeps "All registers" and the single registers exclusive. Paint lays out the message,
 * the charts and the text table on a paged device shared by PDF and printer.
 */
#include "HistoryTab.h"

#include "HistoryCharts.h"
#include "history/HistoryOutput.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString Text(const std::optional<std::string>& value, HistoryColumn::Type type) {
    // A missing value becomes an empty cell.
    if (!value) return {};
    // Names are UTF-8, as the history keeps them; the rest is plain ASCII.
    return type == HistoryColumn::Type::Text ? QString::fromUtf8(value->c_str())
                                             : QString::fromStdString(*value);
}

std::string Iso(const QDate& date) {
    // Dates as yyyy-MM-dd text compare as strings in date order, which the check in Ask depends
    // on.
    return date.toString(Qt::ISODate).toStdString();
}

} // namespace

HistoryTab::HistoryTab(Opener open, QWidget* parent) : QWidget(parent), open_(std::move(open)) {
    setObjectName("HistoryTab");
    auto* layout = new QVBoxLayout(this);
    auto* controls = new QHBoxLayout;
    kind_ = new QComboBox;
    // The kinds are taken as the consecutive values 0 through Closings, each stored as the item's
    // data.
    for (int k = 0; k <= static_cast<int>(HistoryKind::Closings); ++k)
        kind_->addItem(HistoryKindWord(static_cast<HistoryKind>(k)), k);
    by_ = new QComboBox;
    by_->addItem("whole period", static_cast<int>(HistoryGrouping::Whole));
    by_->addItem("day", static_cast<int>(HistoryGrouping::Day));
    by_->addItem("week", static_cast<int>(HistoryGrouping::Week));
    by_->addItem("month", static_cast<int>(HistoryGrouping::Month));
    by_->addItem("year", static_cast<int>(HistoryGrouping::Year));
    // Index 1 is "day".
    by_->setCurrentIndex(1);
    // The default period runs from 30 days ago to today.
    from_ = new QDateEdit(QDate::currentDate().addDays(-30));
    to_ = new QDateEdit(QDate::currentDate());
    for (QDateEdit* edit : {from_, to_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat("yyyy-MM-dd");
    }
    compare_ = new QCheckBox("Compare with previous period");
    registers_ = new QToolButton;
    registers_->setPopupMode(QToolButton::InstantPopup);
    registerMenu_ = new QMenu(registers_);
    registers_->setMenu(registerMenu_);
    auto* all = registerMenu_->addAction("All registers");
    // Data 0 marks "All registers"; every other entry carries a register number, so
    // PickedRegisters skips 0.
    all->setData(0);
    all->setCheckable(true);
    all->setChecked(true);
    connect(all, &QAction::toggled, this, [this](bool checked) { Picked(0, checked); });
    registers_->setText("All registers");
    // The registers the history holds, as it holds them when the menu opens.
    connect(registerMenu_, &QMenu::aboutToShow, this, [this] { FindRegisters(); });
    // Closings cannot be compared, so the box is disabled for them. Ask reads isEnabled, so a
    // check left on is ignored.
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] {
        compare_->setEnabled(static_cast<HistoryKind>(kind_->currentData().toInt()) !=
                             HistoryKind::Closings);
    });
    auto* ask = new QPushButton("Show");
    controls->addWidget(new QLabel("From"));
    controls->addWidget(from_);
    controls->addWidget(new QLabel("to"));
    controls->addWidget(to_);
    controls->addWidget(kind_);
    controls->addWidget(new QLabel("by"));
    controls->addWidget(by_);
    controls->addWidget(registers_);
    controls->addWidget(compare_);
    controls->addWidget(ask);
    controls->addStretch(1);
    layout->addLayout(controls);
    message_ = new QLabel;
    layout->addWidget(message_);
    charts_ = new HistoryChartWidget;
    layout->addWidget(charts_, 2);
    grid_ = new QTableWidget;
    // The table is only for reading.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    layout->addWidget(grid_, 3);
    auto* buttons = new QHBoxLayout;
    saveCsv_ = new QPushButton("Save as CSV");
    savePdf_ = new QPushButton("Save as PDF");
    print_ = new QPushButton("Print");
    for (QPushButton* button : {saveCsv_, savePdf_, print_}) {
        // The output buttons stay off until there is an answer.
        button->setEnabled(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(ask, &QPushButton::clicked, this, [this] { Ask(); });
    connect(saveCsv_, &QPushButton::clicked, this, [this] { ChooseCsv(); });
    connect(savePdf_, &QPushButton::clicked, this, [this] { ChoosePdf(); });
    connect(print_, &QPushButton::clicked, this, [this] { Print(); });
}

bool HistoryTab::Ask() {
    // Everything is cleared first, so a question that fails leaves no earlier answer in the
    // charts, the grid or the saves.
    answer_ = {};
    charts_->SetTable(nullptr);
    grid_->clear();
    grid_->setRowCount(0);
    grid_->setColumnCount(0);
    for (QPushButton* button : {saveCsv_, savePdf_, print_})
        button->setEnabled(false);
    asked_ = {};
    asked_.Kind = static_cast<HistoryKind>(kind_->currentData().toInt());
    asked_.By = static_cast<HistoryGrouping>(by_->currentData().toInt());
    asked_.From = Iso(from_->date());
    asked_.To = Iso(to_->date());
    asked_.Ecrs = PickedRegisters();
    asked_.Compare = compare_->isEnabled() && compare_->isChecked();
    // The yyyy-MM-dd strings compare as the dates do.
    if (asked_.From > asked_.To) {
        message_->setText("The first day is after the last.");
        return false;
    }
    // The history is opened afresh for each question, and the source is released when Ask returns.
    auto opened = open_();
    if (auto* error = std::get_if<std::string>(&opened)) {
        message_->setText(QString::fromStdString("No history: " + *error));
        return false;
    }
    auto& source = *std::get<std::unique_ptr<HistorySource>>(opened);
    FindRegisters(source);
    auto answer = RunHistoryQuery(source, asked_);
    if (auto* error = std::get_if<std::string>(&answer)) {
        message_->setText(QString::fromStdString("The history did not answer: " + *error));
        return false;
    }
    answer_ = std::move(std::get<HistoryTable>(answer));
    message_->setText(QString("%1 from %2 to %3: %4 rows")
                          .arg(HistoryKindWord(asked_.Kind))
                          .arg(QString::fromStdString(asked_.From))
                          .arg(QString::fromStdString(asked_.To))
                          .arg(answer_.Rows.size()));
    grid_->setColumnCount(static_cast<int>(answer_.Columns.size()));
    QStringList header;
    for (const auto& column : answer_.Columns)
        header << QString::fromStdString(column.Name);
    grid_->setHorizontalHeaderLabels(header);
    grid_->setRowCount(static_cast<int>(answer_.Rows.size()));
    for (std::size_t r = 0; r < answer_.Rows.size(); ++r)
        for (std::size_t c = 0; c < answer_.Columns.size(); ++c) {
            // A row of all registers has no register: said so, not left blank.
            const bool allRegisters =
                answer_.Columns[c].Name == "ecr" && !answer_.Rows[r][c] && asked_.Ecrs.empty();
            auto* item = new QTableWidgetItem(
                allRegisters ? QString("all") : Text(answer_.Rows[r][c], answer_.Columns[c].Kind));
            // Figures are right-aligned, and only text columns keep the default alignment.
            if (answer_.Columns[c].Kind != HistoryColumn::Type::Text)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    // Each column as wide as its widest value: a 13-digit code is read whole.
    grid_->resizeColumnsToContents();
    // The chart points into answer_, which lives as long as the tab.
    charts_->SetTable(&answer_);
    for (QPushButton* button : {saveCsv_, savePdf_, print_})
        button->setEnabled(true);
    return true;
}

void HistoryTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show asks; later shows keep whatever was last asked.
    if (shown_) return;
    shown_ = true;
    Ask();
}

void HistoryTab::FindRegisters() {
    auto opened = open_();
    // When the history cannot be opened, the menu stays as it was.
    if (auto* source = std::get_if<std::unique_ptr<HistorySource>>(&opened))
        FindRegisters(**source);
}

void HistoryTab::FindRegisters(HistorySource& source) {
    auto rows = source.Run("SELECT DISTINCT ecr FROM report_ecr ORDER BY ecr", {});
    // A query that fails leaves the menu as it was, and rows with no register are skipped.
    if (!std::holds_alternative<ResultRows>(rows)) return;
    std::vector<int> held;
    for (const auto& row : std::get<ResultRows>(rows))
        if (row[0]) held.push_back(std::stoi(*row[0]));
    // The picks are read before the old entries go, so they survive the rebuild; a picked register
    // no longer in the history drops out.
    const std::vector<int> picked = PickedRegisters();
    for (QAction* action : registerMenu_->actions())
        if (action->data().toInt() != 0) {
            registerMenu_->removeAction(action);
            // deleteLater is used because this runs from aboutToShow, while the menu is still
            // handling the action list.
            action->deleteLater();
        }
    for (int ecr : held) {
        auto* action = registerMenu_->addAction(QString("ECR %1").arg(ecr));
        action->setData(ecr);
        action->setCheckable(true);
        action->setChecked(std::find(picked.begin(), picked.end(), ecr) != picked.end());
        connect(action, &QAction::toggled, this,
                [this, ecr](bool checked) { Picked(ecr, checked); });
    }
}

std::vector<int> HistoryTab::PickedRegisters() const {
    std::vector<int> picked;
    for (const QAction* action : registerMenu_->actions())
        if (action->data().toInt() != 0 && action->isChecked())
            picked.push_back(action->data().toInt());
    return picked;
}

void HistoryTab::Picked(int ecr, bool checked) {
    // "All registers" and single ones exclude each other; none picked is all.
    const QSignalBlocker blocker(registerMenu_);
    QAction* all = nullptr;
    for (QAction* action : registerMenu_->actions()) {
        if (action->data().toInt() == 0) all = action;
        const QSignalBlocker quiet(action);
        // Checking "All registers" unchecks every register. When the last register is unchecked,
        // or "All" is unchecked with none picked, "All" is checked again. Picking 2 and then 5
        // shows "ECR 2, 5".
        if (ecr == 0 && checked && action->data().toInt() != 0) action->setChecked(false);
    }
    const std::vector<int> picked = PickedRegisters();
    {
        const QSignalBlocker quiet(all);
        all->setChecked(picked.empty());
    }
    QStringList names;
    for (int number : picked)
        names << QString::number(number);
    registers_->setText(picked.empty() ? QString("All registers")
                                       : QString("ECR %1").arg(names.join(", ")));
}

std::optional<std::string> HistoryTab::SaveCsv(const std::string& path) const {
    // Written beside and renamed: a crash leaves the old file or the new.
    QSaveFile file(QString::fromStdString(path));
    const std::string csv = HistoryCsv(answer_);
    // A short write counts as a failure, and commit runs only after the whole text is written;
    // otherwise the old file stays.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(csv.data(), static_cast<qint64>(csv.size())) !=
            static_cast<qint64>(csv.size()) ||
        !file.commit())
        return path + ": " + file.errorString().toStdString();
    return std::nullopt;
}

void HistoryTab::Paint(QPagedPaintDevice& device) const {
    QPainter painter(&device);
    const QRectF page = painter.viewport();
    // The page is split into 70 lines, and the fixed-pitch font is 80% of a line's height.
    const double line = page.height() / 70.0;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(static_cast<int>(line * 0.8));
    painter.setFont(font);
    painter.drawText(QRectF(page.left(), page.top(), page.width(), line), Qt::AlignLeft,
                     message_->text());
    DrawHistoryCharts(painter, QRectF(page.left(), page.top() + 2 * line, page.width(), 24 * line),
                      answer_);
    // The table as the text form writes it, as many lines a page as fit.
    const QStringList lines = QString::fromUtf8(HistoryText(answer_).c_str()).split('\n');
    double y = page.top() + 28 * line;
    for (const QString& text : lines) {
        // A line that would cross the bottom starts a new page, and the table goes on from its top
        // without the header again.
        if (y + line > page.bottom()) {
            device.newPage();
            y = page.top();
        }
        painter.drawText(QRectF(page.left(), y, page.width(), line), Qt::AlignLeft, text);
        y += line;
    }
}

std::optional<std::string> HistoryTab::SavePdf(const std::string& path) const {
    QPdfWriter writer(QString::fromStdString(path));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    // The painter inside Paint ends when Paint returns, which finishes the file before the check
    // below.
    Paint(writer);
    const QFileInfo written(QString::fromStdString(path));
    // The writer gives no error of its own, so a missing or empty file is taken as failure.
    if (!written.exists() || written.size() == 0) return path + ": the PDF could not be written";
    return std::nullopt;
}

void HistoryTab::ChooseCsv() {
    const QString path = QFileDialog::getSaveFileName(this, "Save as CSV", {}, "CSV (*.csv)");
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    if (auto error = SaveCsv(path.toStdString())) message_->setText(QString::fromStdString(*error));
}

void HistoryTab::ChoosePdf() {
    const QString path = QFileDialog::getSaveFileName(this, "Save as PDF", {}, "PDF (*.pdf)");
    if (path.isEmpty()) return;
    if (auto error = SavePdf(path.toStdString())) message_->setText(QString::fromStdString(*error));
}

void HistoryTab::Print() {
    QPrinter printer;
    // The printer is landscape like the PDF, but its page size is left to the printer and the
    // dialog.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    // Nothing is printed when the dialog is cancelled.
    if (dialog.exec() != QDialog::Accepted) return;
    Paint(printer);
}
