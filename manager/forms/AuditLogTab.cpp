/*
 * Builds the log tab: a chain status line, a row of filter widgets, a table over an AuditLogModel
 * and a count line. The log is read either at once through Load or on a QThread through
 * LoadInBackground. Both record the file's stamp first and hand the reading to Show, which fills
 * the model, rebuilds the action list and reapplies the filter. Every filter widget feeds
 * ApplyFilter, which builds an AuditFilter from the widgets and resets the model with it.
 */
#include "AuditLogTab.h"

#include "AuditLogModel.h"
#include "audit/AuditFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char* AllActions = "All actions";

// The file's size and modification time, to tell whether it changed; both
// 0 for a log not yet written.
std::pair<long long, long long> FileStamp(const std::string& path) {
    struct stat status {};
    // A failed stat, such as for a missing file, gives {0, 0}, so a log that appears later counts
    // as changed.
    if (::stat(path.c_str(), &status) != 0) return {0, 0};
    // The time is folded into nanoseconds, so two writes within one second still differ: 5 s and
    // 200 ns give 5000000200.
    return {static_cast<long long>(status.st_size),
            static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec};
}

} // namespace

AuditLogTab::AuditLogTab(std::string logPath, QWidget* parent)
    : QWidget(parent), log_(std::move(logPath)) {
    auto* layout = new QVBoxLayout(this);
    chain_ = new QLabel;
    chain_->setObjectName("ChainStatus");
    chain_->setWordWrap(true);
    chain_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(chain_);

    auto* filters = new QHBoxLayout;
    text_ = new QLineEdit;
    text_->setObjectName("LogFilterText");
    text_->setPlaceholderText("Find in the log");
    text_->setClearButtonEnabled(true);
    filters->addWidget(text_, 1);
    action_ = new QComboBox;
    action_->setObjectName("LogAction");
    action_->addItem(AllActions);
    filters->addWidget(action_);
    fromOn_ = new QCheckBox("From");
    fromOn_->setObjectName("LogFromOn");
    // From starts a week back and To at today, but neither takes part in the filter until its box
    // is ticked.
    from_ = new QDateEdit(QDate::currentDate().addDays(-7));
    from_->setObjectName("LogFrom");
    from_->setDisplayFormat("yyyy-MM-dd");
    from_->setCalendarPopup(true);
    toOn_ = new QCheckBox("To");
    toOn_->setObjectName("LogToOn");
    to_ = new QDateEdit(QDate::currentDate());
    to_->setObjectName("LogTo");
    to_->setDisplayFormat("yyyy-MM-dd");
    to_->setCalendarPopup(true);
    for (QWidget* widget : {static_cast<QWidget*>(fromOn_), static_cast<QWidget*>(from_),
                            static_cast<QWidget*>(toOn_), static_cast<QWidget*>(to_)})
        filters->addWidget(widget);
    auto* reload = new QPushButton("Reload");
    reload->setObjectName("LogReload");
    filters->addWidget(reload);
    layout->addLayout(filters);

    model_ = new AuditLogModel(this);
    table_ = new QTableView;
    table_->setObjectName("LogTable");
    table_->setModel(model_);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(false);
    // Rows of one height, and columns not measured against every row: a
    // long log scrolls without the view reading it all.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    // Only the first five columns get widths; Details, the last, stretches over the rest.
    const int widths[] = {190, 140, 70, 120, 50};
    for (int column = 0; column < static_cast<int>(std::size(widths)); ++column)
        table_->setColumnWidth(column, widths[column]);
    layout->addWidget(table_, 1);
    count_ = new QLabel;
    count_->setObjectName("LogCount");
    layout->addWidget(count_);

    connect(text_, &QLineEdit::textChanged, this, &AuditLogTab::ApplyFilter);
    connect(action_, &QComboBox::currentIndexChanged, this, &AuditLogTab::ApplyFilter);
    connect(fromOn_, &QCheckBox::toggled, this, &AuditLogTab::ApplyFilter);
    connect(toOn_, &QCheckBox::toggled, this, &AuditLogTab::ApplyFilter);
    // A date change refilters only while its box is ticked, since an unticked date is not part of
    // the filter.
    connect(from_, &QDateEdit::dateChanged, this, [this] {
        if (fromOn_->isChecked()) ApplyFilter();
    });
    connect(to_, &QDateEdit::dateChanged, this, [this] {
        if (toOn_->isChecked()) ApplyFilter();
    });
    connect(reload, &QPushButton::clicked, this, [this] { LoadInBackground(); });
}

void AuditLogTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    LoadWhenChanged();
}

AuditLogTab::~AuditLogTab() {
    // The reading holds nothing of the tab's; it only has to end first.
    if (!reader_) return;
    reader_->wait();
    delete reader_;
}

void AuditLogTab::LoadWhenChanged() {
    // A tab never loaded always reads; after that, only a stamp differing from the last reading
    // does.
    if (!loaded_ || FileStamp(log_.Path()) != loadedStamp_) LoadInBackground();
}

bool AuditLogTab::Load() {
    loaded_ = true;
    // The stamp is taken before reading, so a write landing during the read leaves the file's
    // stamp different and the next showing reads again.
    loadedStamp_ = FileStamp(log_.Path());
    const bool exists = ::access(log_.Path().c_str(), F_OK) == 0;
    Reading read = log_.ReadVerified();
    const bool ok = std::holds_alternative<AuditReading>(read);
    Show(std::move(read), exists);
    return ok;
}

void AuditLogTab::LoadInBackground() {
    // Requests during a read collapse into one flag: three clicks while reading give exactly one
    // more read after it.
    if (reader_) {
        readAgain_ = true;
        return;
    }
    loaded_ = true;
    loadedStamp_ = FileStamp(log_.Path());
    chain_->setText(QString::fromStdString(log_.Path()) + ": reading\u2026");
    // The shared pair outlives both lambdas; the thread writes it, and the finished handler reads
    // it after the thread is done.
    auto result = std::make_shared<std::pair<Reading, bool>>();
    // log_ is copied into the lambda, so the thread touches no member of the tab.
    reader_ = QThread::create([log = log_, result] {
        result->second = ::access(log.Path().c_str(), F_OK) == 0;
        result->first = log.ReadVerified();
    });
    // reader_ is cleared before Show, so IsReading is already false there; deleteLater frees the
    // thread object once control returns to the event loop.
    connect(reader_, &QThread::finished, this, [this, result] {
        reader_->deleteLater();
        reader_ = nullptr;
        Show(std::move(result->first), result->second);
        // The pending read starts only now, with reader_ null, so it really starts instead of
        // setting the flag again.
        if (readAgain_) {
            readAgain_ = false;
            LoadInBackground();
        }
    });
    reader_->start();
}

void AuditLogTab::Show(Reading read, bool exists) {
    // A read error empties the table and shows as a broken chain; the filter still reruns, so the
    // count reads 0 of 0 entries.
    if (auto* error = std::get_if<FileError>(&read)) {
        model_->SetEntries({});
        FillActions();
        ShowChain(QString::fromStdString(error->Describe()), true);
        ApplyFilter();
        return;
    }
    AuditReading& reading = std::get<AuditReading>(read);
    const QString path = QString::fromStdString(log_.Path());
    // A missing file is reported as having no entries yet, not as an error.
    if (!exists)
        ShowChain(path + ": no entries yet", false);
    else if (reading.Verdict.Holds)
        ShowChain(path + ": " + QString::number(reading.Verdict.Entries) +
                      " entries, the chain holds",
                  false);
    else
        ShowChain(path + ": the chain does not hold: " +
                      QString::fromUtf8(DescribeBreak(reading.Verdict)),
                  true);
    model_->SetEntries(std::move(reading.Entries));
    FillActions();
    ApplyFilter();
}

void AuditLogTab::ShowChain(const QString& text, bool broken) {
    chain_->setText(text);
    chain_->setProperty("broken", broken);
    chain_->setStyleSheet(broken ? "color: #b00000; font-weight: bold;" : QString());
}

// The actions the log holds; the one chosen stays chosen when it is still
// there.
void AuditLogTab::FillActions() {
    const QString chosen = action_->currentText();
    // The set drops duplicate actions and sorts them.
    std::set<std::string> actions;
    for (const AuditEntry& entry : model_->Entries())
        actions.insert(entry.Action);
    // Signals are blocked so clearing and refilling does not run ApplyFilter for each change; the
    // callers run it once afterwards.
    const QSignalBlocker quiet(action_);
    action_->clear();
    action_->addItem(AllActions);
    for (const std::string& action : actions)
        action_->addItem(QString::fromUtf8(action));
    const int again = action_->findText(chosen);
    // A chosen action no longer in the log falls back to index 0, "All actions".
    action_->setCurrentIndex(again >= 0 ? again : 0);
}

void AuditLogTab::ApplyFilter() {
    AuditFilter filter;
    filter.Text = text_->text().toUtf8().toStdString();
    if (action_->currentIndex() > 0) filter.Action = action_->currentText().toUtf8().toStdString();
    if (fromOn_->isChecked()) filter.FromDay = from_->date().toString("yyyy-MM-dd").toStdString();
    if (toOn_->isChecked()) filter.ToDay = to_->date().toString("yyyy-MM-dd").toStdString();
    model_->SetFilter(filter);
    // Matching rows against all entries, e.g. "12 of 340 entries".
    count_->setText(QString::number(model_->rowCount()) + " of " +
                    QString::number(model_->Entries().size()) + " entries");
}
