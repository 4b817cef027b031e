#include "TForm1.h"

#include "StationText.h"
#include "TEcrSel.h"
#include "TPortsForm.h"
#include "engine/PortProblem.h"
#include "engine/Station.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Captions of the main window's elements, by component name.
struct Element {
    const char* name;
    int caption;
};

// The design texts of the "RS232 Monitor" tab; no caption entry replaces them.
constexpr const char* kMonitorCaptions[11] = {
    "", "New SKU Status", "ECR       :", "Input       :", "Output    :", "Transfer Status",
    "On Line ECR's", "", "", "Buffers Status", ""};

QFont ReceiptFont(const std::string& name) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!name.empty()) font.setFamily(FromStation(name));
    // The named font may not be installed: keep the fall-back fixed-pitch,
    // receipts are laid out in columns.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

} // namespace

namespace {

// A message box or file dialog opened by a command runs an event loop of its
// own, in which the timers keep firing.
bool ModalBoxOpen() { return QApplication::activeModalWidget() != nullptr; }

} // namespace

TForm1::TForm1(Station& station) : station_(station) {
    setObjectName("Form1");
    BuildMenus();
    BuildTabs();
    BuildStatusBar();
    // FormCreate: the communication start-up, the captions and the defaults.
    station_.Start();
    ApplyMainCaptions();
    Refresh();
    StartTimers();
}

TForm1::~TForm1() {
    if (idleHook_) disconnect(idleHook_);
}

void TForm1::SetForms(TPortsForm* ports, TEcrSel* selection) {
    portsForm_ = ports;
    selectionForm_ = selection;
    Refresh();
}

QAction* TForm1::AddAction(QMenu* menu, const char* name, int caption) {
    auto* action = menu->addAction(QString());
    action->setObjectName(name);
    action->setData(caption);
    actions_[name] = action;
    return action;
}

QMenu* TForm1::AddMenu(QMenu* parent, const char* name, int caption) {
    QMenu* menu = parent ? parent->addMenu(QString()) : menuBar()->addMenu(QString());
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    menu->menuAction()->setData(caption);
    menus_[name] = menu;
    actions_[name] = menu->menuAction();
    return menu;
}

QAction* TForm1::Action(const char* name) const {
    auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

void TForm1::OnCommand(const char* name, CommandCode code) {
    connect(Action(name), &QAction::triggered, this, [this, code] {
        station_.QueueCommand(code);
        FastLoop();
    });
}

void TForm1::OnRead(const char* name, CommandCode code) {
    connect(Action(name), &QAction::triggered, this, [this, code] {
        station_.ChooseTargetsForRead(code);
        Refresh();
    });
}

void TForm1::OnWrite(const char* name, CommandCode code) {
    connect(Action(name), &QAction::triggered, this, [this, code] {
        station_.ChooseTargetsForWrite(code);
        Refresh();
    });
}

void TForm1::BuildMenus() {
    QMenu* file = AddMenu(nullptr, "File1", 69);
    AddAction(file, "LoadDatabase", 222);
    AddAction(file, "LoadConfFile", 70);
    AddAction(file, "SaveConfFile", 71);
    AddAction(file, "SetType", 72);
    AddAction(file, "SelectPorts", 73);
    AddAction(file, "Print1", 217);
    file->addSeparator();
    AddAction(file, "Exit1", 74);

    QMenu* edit = AddMenu(nullptr, "Edit2", 75);
    QMenu* confData = AddMenu(edit, "EditConfData1", 76);
    for (Element e : {Element{"Plu1", 81}, {"Departments1", 82}, {"Messages1", 84}, {"Options", 87},
                      {"VATRates1", 86}, {"Tenders1", 207}})
        AddAction(confData, e.name, e.caption);
    AddAction(edit, "EditDataBase1", 77);

    QMenu* transfer = AddMenu(nullptr, "ECRTransfer1", 78);
    QMenu* getData = AddMenu(transfer, "GetData1", 79);
    for (Element e : {Element{"AllData2", 80}, {"PLU3", 81}, {"Departments3", 82}, {"Cashiers3", 83},
                      {"Messages3", 84}, {"VATandOptions1", 85}, {"Tender1", 207}})
        AddAction(getData, e.name, e.caption);
    QMenu* configure = AddMenu(transfer, "Configure1", 89);
    for (Element e : {Element{"AllData3", 80}, {"Header4", 88}, {"PLU4", 81}, {"PluPrices1", 2},
                      {"Departments4", 82}, {"Cashiers4", 83}, {"Messages4", 84}, {"VAT2", 86},
                      {"Options2", 87}, {"Tender2", 207}})
        AddAction(configure, e.name, e.caption);
    QMenu* reports = AddMenu(transfer, "Reports1", 90);
    for (Element e : {Element{"send11", 91}, {"send21", 92}, {"send31", 82}, {"Cashiers1", 83}})
        AddAction(reports, e.name, e.caption);
    AddAction(transfer, "Abort1", 93);

    OnCommand("LoadConfFile", Command::LoadConfFile);
    OnCommand("SaveConfFile", Command::SaveConfFile);
    OnCommand("SelectPorts", Command::SelectPorts);
    OnCommand("Abort1", Command::Abort);
    OnRead("AllData2", Command::GetAllData);
    OnRead("PLU3", Command::GetPlu);
    OnRead("Departments3", Command::GetDepartments);
    OnRead("Cashiers3", Command::GetCashiers);
    OnRead("Messages3", Command::GetMessages);
    OnRead("VATandOptions1", Command::GetVatOptions);
    OnRead("Tender1", Command::GetCurrencies);
    OnWrite("AllData3", 4009);
    OnWrite("Header4", 4001);
    OnWrite("Messages4", 4002);
    OnWrite("VAT2", 4003);
    OnWrite("Cashiers4", 4004);
    OnWrite("Departments4", 4005);
    OnWrite("PLU4", 4006);
    OnWrite("Options2", 4007);
    OnWrite("Tender2", 4008);
    OnWrite("PluPrices1", 4012);
    connect(Action("Exit1"), &QAction::triggered, this, &QWidget::close);

    // Reports, the editing forms and the article table are not in this
    // station yet: their items are shown, but cannot be chosen.
    for (const char* later : {"LoadDatabase", "SetType", "Print1", "EditDataBase1", "Plu1", "Departments1",
                              "Messages1", "Options", "VATRates1", "Tenders1", "send11", "send21", "send31",
                              "Cashiers1"})
        Action(later)->setEnabled(false);
}

QWidget* TForm1::BuildReceiptTab(int firstEcr) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // Header1, Header2, Header3, Header5 head registers 1-4 (the form's own
    // numbering skips Header4, which is a menu item).
    static const char* kHeaders[9] = {"", "Header1", "Header2", "Header3", "Header5",
                                      "Header6", "Header7", "Header8", "Header9"};
    for (int k = 0; k < 4; ++k) {
        int ecr = firstEcr + k;
        auto* header = new QLabel;
        header->setObjectName(kHeaders[ecr]);
        auto* list = new QListWidget;
        list->setObjectName(QString("Receipt%1").arg(ecr));
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setFocusPolicy(Qt::NoFocus);
        receiptHeaders_[static_cast<size_t>(ecr)] = header;
        receiptLists_[static_cast<size_t>(ecr)] = list;
        grid->addWidget(header, 0, k);
        grid->addWidget(list, 1, k);
    }
    return page;
}

QWidget* TForm1::BuildMonitorTab() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* values = new QGridLayout;
    for (int line = 1; line <= 10; ++line) {
        auto* caption = new QLabel(kMonitorCaptions[line]);
        auto* value = new QLabel;
        value->setObjectName(QString("Label%1").arg(line));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        monitorValues_[static_cast<size_t>(line)] = value;
        values->addWidget(caption, line - 1, 0);
        values->addWidget(value, line - 1, 1);
    }
    values->setColumnStretch(1, 1);
    values->setRowStretch(10, 1);
    logRxTx_ = new QCheckBox("Log Rx/Tx");
    logRxTx_->setObjectName("LogRxTx");
    saveReceipts_ = new QCheckBox("Salva immagine scontrino");
    saveReceipts_->setObjectName("CheckBox1");
    values->addWidget(logRxTx_, 11, 0, 1, 2);
    values->addWidget(saveReceipts_, 12, 0, 1, 2);
    layout->addLayout(values, 1);

    byteLog_ = new QListWidget;
    byteLog_->setObjectName("ListBox1");
    byteLog_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    byteLog_->setUniformItemSizes(true);
    byteLog_->setVisible(false);
    layout->addWidget(byteLog_, 1);

    connect(logRxTx_, &QCheckBox::toggled, this, [this](bool on) {
        station_.SetLogRxTx(on);
        byteLog_->setVisible(on);
        Refresh();
    });
    connect(saveReceipts_, &QCheckBox::toggled, this, [this](bool on) { station_.SetSaveReceipts(on); });
    return page;
}

QWidget* TForm1::BuildReportsTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    reportWin_ = new QPlainTextEdit;
    reportWin_->setObjectName("ReportWin");
    reportWin_->setReadOnly(true);
    reportWin_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(reportWin_, 1);
    auto* buttons = new QHBoxLayout;
    for (const char* name : {"SaveRep", "ZeroEcr"}) {
        auto* button = new QPushButton;
        button->setObjectName(name);
        button->setEnabled(false); // the reports come with their own work
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return page;
}

QWidget* TForm1::BuildArticlesTab() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto addLabel = [&](const char* name) {
        auto* label = new QLabel;
        label->setObjectName(name);
        layout->addWidget(label);
    };
    addLabel("Label31");
    auto* search = new QLineEdit;
    layout->addWidget(search);
    for (const char* name : {"ByCode", "ByName"}) {
        auto* button = new QRadioButton;
        button->setObjectName(name);
        layout->addWidget(button);
    }
    addLabel("FilterLabel");
    layout->addWidget(new QLineEdit);
    addLabel("Label32");
    layout->addWidget(new QComboBox);
    auto* done = new QPushButton;
    done->setObjectName("EditDone");
    layout->addWidget(done);
    layout->addStretch(1);
    // No article table is open in this station yet.
    page->setEnabled(false);
    return page;
}

void TForm1::BuildProgress(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(4, 0, 4, 0);
    progressTitle_ = new QLabel;
    progressTitle_->setObjectName("ProgressTitle");
    completion_ = new QLabel;
    completion_->setObjectName("Completion");
    progressItem_ = new QLabel;
    progressItem_->setObjectName("ProgressItem");
    progress1_ = new QProgressBar;
    progress1_->setObjectName("ProgressBar1");
    progress2_ = new QProgressBar;
    progress2_->setObjectName("ProgressBar2");
    layout->addWidget(progressTitle_, 0, 0);
    layout->addWidget(progress1_, 0, 1);
    layout->addWidget(completion_, 1, 0);
    layout->addWidget(progress2_, 1, 1);
    layout->addWidget(progressItem_, 1, 2);
    layout->setColumnStretch(1, 1);
    parent->layout()->addWidget(box);
}

void TForm1::BuildTabs() {
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    tabs_ = new QTabWidget;
    tabs_->setObjectName("PageControl1");
    auto addTab = [&](QWidget* page, const char* name) {
        page->setObjectName(name);
        tabs_->addTab(page, QString());
    };
    addTab(BuildReceiptTab(1), "TabSheet1");
    addTab(BuildReceiptTab(5), "TabSheet2");
    addTab(BuildMonitorTab(), "TabSheet3");
    addTab(BuildReportsTab(), "TabSheet4");
    addTab(BuildArticlesTab(), "TabSheet5");
    layout->addWidget(tabs_, 1);
    BuildProgress(central);
    setCentralWidget(central);
}

void TForm1::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    dataOra_ = new QLabel;
    dataOra_->setObjectName("DataOra");
    bar->addWidget(dataOra_);
    // Why a port did not open (a permission, a missing device): the one thing
    // on the bar the operator has to act on.
    portProblem_ = new QLabel;
    portProblem_->setObjectName("PortProblem");
    portProblem_->setStyleSheet("color: #c00000;");
    bar->addWidget(portProblem_, 1);
    onlineCaption_ = new QLabel;
    onlineCaption_->setObjectName("Label29");
    bar->addPermanentWidget(onlineCaption_);
    for (int ecr = 1; ecr <= 8; ++ecr) {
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

void TForm1::ApplyMainCaptions() {
    auto caption = [this](int n) { return FromStation(station_.Caption(n)); };
    move(10, 10);
    setWindowTitle(caption(0));
    for (auto& [name, action] : actions_) {
        // "&" would turn the next letter into a shortcut; the captions mean it literally.
        action->setText(caption(action->data().toInt()).replace('&', "&&"));
    }
    static const int kTabCaptions[5] = {48, 49, 52, 50, 51};
    for (int i = 0; i < 5; ++i) tabs_->setTabText(i, caption(kTabCaptions[i]));
    for (int ecr = 1; ecr <= 8; ++ecr) receiptHeaders_[static_cast<size_t>(ecr)]->setText(caption(52 + ecr));
    onlineCaption_->setText(caption(68));
    completion_->setText(caption(200));
    for (Element e : {Element{"SaveRep", 61}, {"ZeroEcr", 223}})
        findChild<QPushButton*>(e.name)->setText(caption(e.caption));
    for (Element e : {Element{"Label31", 62}, {"FilterLabel", 66}, {"Label32", 67}})
        findChild<QLabel*>(e.name)->setText(caption(e.caption));
    findChild<QRadioButton*>("ByCode")->setText(caption(63));
    findChild<QRadioButton*>("ByName")->setText(caption(64));
    findChild<QPushButton*>("EditDone")->setText(caption(65));

    // Empty captions hide what they name: this is how a translation leaves
    // out a tab or a menu item.
    if (station_.Caption(222).empty()) Action("LoadDatabase")->setVisible(false);
    for (int i : {0, 1, 2})
        if (station_.Caption(kTabCaptions[i]).empty()) tabs_->setTabVisible(i, false);
    if (station_.Caption(51).empty()) {
        tabs_->setTabVisible(4, false);
        for (const char* name : {"LoadDatabase", "EditDataBase1", "Print1"}) Action(name)->setVisible(false);
    }
    bool currencies = station_.image().Model.CurrenciesEnabled;
    for (const char* name : {"Tenders1", "Tender1", "Tender2"}) Action(name)->setVisible(currencies);

    QFont receiptFont = ReceiptFont(station_.defaults().receiptFontName);
    for (int ecr = 1; ecr <= 8; ++ecr) receiptLists_[static_cast<size_t>(ecr)]->setFont(receiptFont);
    reportWin_->setFont(receiptFont);
}

void TForm1::StartTimers() {
    timer1_ = new QTimer(this);
    timer1_->setObjectName("Timer1");
    timer1_->setInterval(5);
    connect(timer1_, &QTimer::timeout, this, &TForm1::FastLoop);
    timer1_->start();
    timer2_ = new QTimer(this);
    timer2_->setObjectName("Timer2");
    timer2_->setInterval(1000);
    connect(timer2_, &QTimer::timeout, this, &TForm1::ShowTime);
    timer2_->start();
    // The idle hook: right before the event loop sleeps. What runs here must
    // be cheap and must not schedule more work when nothing happened, or the
    // loop would never sleep.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        idleHook_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (inFastLoop_ || ModalBoxOpen()) return;
            inFastLoop_ = true;
            station_.AppIdle();
            inFastLoop_ = false;
            FollowPollInterval();
            Refresh();
        });
    }
}

void TForm1::FastLoop() {
    // Inside a command's message box the links are still read, so the
    // registers stay on line, but no second command starts inside the first.
    if (inFastLoop_) return;
    inFastLoop_ = true;
    if (ModalBoxOpen()) station_.PollStep();
    else station_.FastLoop();
    inFastLoop_ = false;
    FollowPollInterval();
    Refresh();
}

void TForm1::FollowPollInterval() {
    // 5 ms while anything goes on, slower while the registers only idle:
    // the link keeps what arrives meanwhile, and the machine sleeps.
    int interval = static_cast<int>(station_.PollInterval().count());
    if (timer1_ && timer1_->interval() != interval) timer1_->setInterval(interval);
}

void TForm1::ShowTime() {
    station_.ShowTime();
    heartbeat_->setText(QString::fromStdString(station_.Heartbeat()));
    Refresh();
}

void TForm1::Refresh() {
    StationChanges now = station_.Changes();
    if (!firstDraw_ && now == drawn_) return;
    if (firstDraw_ || now.monitor != drawn_.monitor) DrawMonitor();
    if (firstDraw_ || now.byteLog != drawn_.byteLog) DrawByteLog();
    if (firstDraw_ || now.receipts != drawn_.receipts) DrawReceipts();
    if (firstDraw_ || now.progress != drawn_.progress) DrawProgress();
    if (firstDraw_ || now.menus != drawn_.menus) DrawMenus();
    if (firstDraw_ || now.online != drawn_.online) DrawOnline();
    if (selectionForm_ && (firstDraw_ || now.selection != drawn_.selection)) selectionForm_->Render();
    if (portsForm_ && (firstDraw_ || now.ports != drawn_.ports)) portsForm_->Render();
    drawn_ = now;
    firstDraw_ = false;
}

void TForm1::DrawMonitor() {
    for (int line = 1; line <= 10; ++line)
        monitorValues_[static_cast<size_t>(line)]->setText(
            FromStation(station_.monitor().Line(static_cast<MonitorLine>(line))));
    // Every opening of a port sets a monitor line, so the problems change
    // with the monitor's revision. They are the system's texts, not captions.
    portProblem_->setText(QString::fromUtf8(PortProblemsLine(station_.state().portProblems)));
}

void TForm1::DrawByteLog() {
    const auto& lines = station_.byteLog().Lines();
    // The log is cleared now and then; anything shorter than what was drawn
    // means it started again.
    if (lines.size() < byteLogDrawn_) {
        byteLog_->clear();
        byteLogDrawn_ = 0;
    }
    for (size_t i = byteLogDrawn_; i < lines.size(); ++i) byteLog_->addItem(FromStation(lines[i]));
    byteLogDrawn_ = lines.size();
    if (byteLog_->count() > 0)
        byteLog_->scrollToItem(byteLog_->item(static_cast<int>(std::min<size_t>(
                                   station_.byteLog().TopLine() + ByteLog::VisibleLines - 1, lines.size() - 1))));
}

void TForm1::DrawReceipts() {
    for (int ecr = 1; ecr <= 8; ++ecr) {
        QListWidget* list = receiptLists_[static_cast<size_t>(ecr)];
        const auto& lines = station_.receipts().Lines(ecr);
        QStringList texts;
        for (const std::string& line : lines) texts << FromStation(line);
        bool same = list->count() == texts.size();
        for (int i = 0; same && i < list->count(); ++i) same = list->item(i)->text() == texts[i];
        if (same) continue;
        list->clear();
        list->addItems(texts);
        list->scrollToBottom();
    }
}

void TForm1::DrawProgress() {
    const ProgressState& p = station_.progress();
    progressTitle_->setText(FromStation(p.Title()));
    progressItem_->setText(FromStation(p.ItemText()));
    progressTitle_->setVisible(p.Visible());
    completion_->setVisible(p.Visible());
    progressItem_->setVisible(p.Visible());
    progress1_->setVisible(p.Visible());
    progress1_->setRange(0, ProgressState::Maximum);
    progress1_->setValue(p.Bar1());
    progress2_->setVisible(p.Visible() && p.Bar2Visible());
    progress2_->setRange(0, ProgressState::Maximum);
    progress2_->setValue(p.Bar2());
}

void TForm1::DrawMenus() {
    const TransferMenus& m = station_.menus();
    Action("GetData1")->setEnabled(m.GetDataEnabled());
    Action("Configure1")->setEnabled(m.ConfigureEnabled());
    Action("Reports1")->setEnabled(m.ReportsEnabled());
    Action("Abort1")->setEnabled(m.AbortEnabled());
}

void TForm1::DrawOnline() {
    dataOra_->setText(FromStation(station_.DateTimeText()));
    for (int ecr = 1; ecr <= 8; ++ecr) {
        QLabel* indicator = indicators_[static_cast<size_t>(ecr)];
        bool online = station_.Online(ecr);
        // The clock changes every second, the indicators seldom; restyling
        // a label is not free.
        QVariant shown = indicator->property("online");
        if (shown.isValid() && shown.toBool() == online) continue;
        QFont font = indicator->font();
        font.setBold(online);
        indicator->setFont(font);
        indicator->setStyleSheet(online ? "color: lime;" : "color: #808080;");
        indicator->setProperty("online", online);
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!station_.ConfirmQuit()) {
        event->ignore();
        return;
    }
    timer1_->stop();
    timer2_->stop();
    if (idleHook_) disconnect(idleHook_);
    if (portsForm_) portsForm_->hide();
    if (selectionForm_) selectionForm_->hide();
    event->accept();
}
