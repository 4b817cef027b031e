#include "ArticlesTab.h"

#include "engine/programming/ConfigureCommands.h"

#include "ArticleGrid.h"
#include "ArticleGridModel.h"
#include "ArticlePrintout.h"
#include "ArticlePrintoutPreview.h"
#include "ArticleText.h"
#include "ChangePlanDialog.h"
#include "RepriceDialog.h"
#include "ShelfLabelsPreview.h"
#include "StationText.h"
#include "articles/ArticleFields.h"
#include "browse/ArticleBrowser.h"
#include "browse/ViewCsv.h"
#include "common/CaptionIndex.h"
#include "common/OperatorInterface.h"
#include "engine/Station.h"
#include "files/AtomicFileWriter.h"
#include "transfer/TransferCommands.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The longest bar code the registers take (EAN-13), and the part of a name a
// shop's articles mostly fit in.
constexpr int kBarCodeDigits = 13;
constexpr int kShownNameLength = 22;

} // namespace

ArticlesTab::ArticlesTab(Station& station, QWidget* parent)
    : QWidget(parent), station_(station),
      runDialog_([](QDialog& dialog) { return dialog.exec(); }) {
    BuildControls();
    ShowMode();
    station_.OnArticlesClosing([this] { Close(); });
}

ArticlesTab::~ArticlesTab() {
    station_.OnArticlesClosing({});
    Release();
}

void ArticlesTab::BuildControls() {
    auto* page = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    page->addLayout(row);
    auto add = [row]<typename W>(W* widget, const char* name) {
        widget->setObjectName(name);
        row->addWidget(widget);
        return widget;
    };
    searchLabel_ = add(new QLabel, "Label31");
    searchText_ = add(new QLineEdit, "Edit1");
    // Room for a whole bar code and the caret.
    searchText_->setMinimumWidth(
        searchText_->fontMetrics().horizontalAdvance(QString(kBarCodeDigits + 1, '8')) + 12);
    byCode_ = add(new QPushButton, "ByCode");
    byName_ = add(new QPushButton, "ByName");
    filterLabel_ = add(new QLabel, "FilterLabel");
    filtro_ = add(new QComboBox, "Filtro");
    filtro_->setEditable(true);
    filtro_->setInsertPolicy(QComboBox::NoInsert);
    filtro_->setMinimumContentsLength(18);
    lowStock_ = add(new QPushButton, "LowStock");
    sortLabel_ = add(new QLabel, "Label32");
    campi_ = add(new QComboBox, "Campi");
    campi_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The field names stay whole on a narrow screen; the filter box gives way.
    campi_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    chiavi_ = add(new QComboBox, "Chiavi");
    chiavi_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    chiavi_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    editDone_ = add(new QPushButton, "EditDone");
    row->addStretch(1);

    // The navigator bar, and what is made of the browse view on its right:
    // the search row keeps its room for a code, the filter and the sort field.
    auto* bar = new QHBoxLayout;
    page->addLayout(bar);
    navigator_ = new ArticleNavigator;
    bar->addWidget(navigator_);
    bar->addStretch(1);
    exportCsv_ = new QPushButton;
    exportCsv_->setObjectName("ExportCsv");
    bar->addWidget(exportCsv_);
    reprice_ = new QPushButton("Reprice\u2026");
    reprice_->setObjectName("Reprice");
    bar->addWidget(reprice_);
    savePdf_ = new QPushButton;
    savePdf_->setObjectName("SavePdf");
    savePdf_->setEnabled(false);
    bar->addWidget(savePdf_);
    grid_ = new ArticleGrid;
    page->addWidget(grid_, 1);
    rowCount_ = new QLabel;
    rowCount_->setObjectName("RowCount");
    page->addWidget(rowCount_);

    connect(byCode_, &QPushButton::clicked, this, [this] {
        if (!browser_) return;
        browser_->SearchByCode(ToArticleText(browser_->Table(), searchText_->text()));
        TellNotices(); // an insert may have been made
        Redraw();
    });
    connect(byName_, &QPushButton::clicked, this, [this] {
        if (!browser_) return;
        browser_->SearchByName(ToArticleText(browser_->Table(), searchText_->text()));
        Redraw();
    });
    // Choosing an entry rebuilds the view; a typed condition waits for Enter.
    connect(filtro_, &QComboBox::activated, this, [this](int) { RebuildFromSelectors(); });
    // Enter is taken before the box sees it: the box would hand it back to
    // its line edit and the condition would run twice.
    filtro_->lineEdit()->installEventFilter(this);
    connect(campi_, &QComboBox::activated, this, [this](int) { RebuildFromSelectors(); });
    connect(chiavi_, &QComboBox::activated, this, [this](int index) {
        if (!browser_) return;
        browser_->ChooseIndex(index);
        Redraw();
    });
    connect(lowStock_, &QPushButton::clicked, this, [this] {
        if (!browser_) return;
        filtro_->setCurrentIndex(1);
        RebuildFromSelectors();
    });
    connect(editDone_, &QPushButton::clicked, this, [this] {
        if (!browser_ || !browser_->LeaveEditMode()) return;
        ShowMode();
        Redraw();
        HideFlagColumns(true);
    });
    connect(exportCsv_, &QPushButton::clicked, this, &ArticlesTab::ChooseCsvFile);
    connect(savePdf_, &QPushButton::clicked, this, &ArticlesTab::SavePrintoutPdf);
    connect(reprice_, &QPushButton::clicked, this, &ArticlesTab::ShowReprice);
    connect(this, &ArticlesTab::PrintableChanged, savePdf_, &QPushButton::setEnabled);
    connect(navigator_, &ArticleNavigator::Clicked, this, &ArticlesTab::Navigate);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &ArticlesTab::TitleClicked);
}

bool ArticlesTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == filtro_->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FilterEntered();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ArticlesTab::ApplyCaptions() {
    auto caption = [this](int n) { return FromStation(station_.Caption(n)); };
    searchLabel_->setText(caption(CaptionIndex::Search));
    byCode_->setText(caption(CaptionIndex::ByCode));
    byName_->setText(caption(CaptionIndex::ByName));
    filterLabel_->setText(caption(CaptionIndex::Filter));
    sortLabel_->setText(caption(CaptionIndex::SortBy));
    editDone_->setText(caption(CaptionIndex::EditDone));
    // No caption of the table names these two; they speak plainly.
    lowStock_->setText("Low stock");
    lowStock_->setToolTip("Articles below their reorder level");
    exportCsv_->setText("Export CSV");
    savePdf_->setText("Save as PDF");
    savePdf_->setToolTip("The article printout of the chosen columns, as a PDF file");
}

void ArticlesTab::Render(const StationChanges& now) {
    if (articlesDrawn_.Changed(now.articles)) {
        ArticleTable* table = station_.Articles();
        if (table != shownTable_) {
            Close();
            if (table) Open(*table);
        }
    }
    // The browser hears of every change of the table, a sale's included.
    if (browser_ && browser_->Revision() != revisionDrawn_) Redraw();
}

// Opening a table: the selectors from its fields and indexes, browse mode,
// no filter, ordered by the first field, the print selection empty.
void ArticlesTab::Open(ArticleTable& table) {
    const QString name = QFileInfo(QString::fromStdString(table.Path())).fileName();
    browser_ = std::make_unique<ArticleBrowser>(table, station_.captions(), station_.Operator(),
                                                name.toStdString());
    shownTable_ = &table;
    selection_.Clear();
    emit PrintableChanged(false);
    model_ = new ArticleGridModel(*browser_, selection_, this);
    connect(model_, &ArticleGridModel::Edited, this, &ArticlesTab::TellNotices);
    connect(model_, &ArticleGridModel::EditRefused, this,
            [this](const QString& reason) { station_.Operator().ShowInfo(reason.toStdString()); });
    grid_->setModel(model_);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { GridMoved(current); });
    FillSelectors();
    ShowMode();
    rowsDrawn_ = 0;
    Redraw();
}

// The model reads the browser and the browser the table: they go first.
void ArticlesTab::Release() {
    grid_->setModel(nullptr);
    delete model_;
    model_ = nullptr;
    browser_.reset();
    shownTable_ = nullptr;
}

void ArticlesTab::Close() {
    if (!browser_) return;
    Release();
    selection_.Clear();
    emit PrintableChanged(false);
    ShowMode();
}

void ArticlesTab::FillSelectors() {
    auto fill = [](QComboBox* box, const std::vector<std::string>& entries, const auto& decode) {
        box->clear();
        for (const std::string& entry : entries)
            box->addItem(decode(entry));
        box->setCurrentIndex(entries.empty() ? -1 : 0);
    };
    const ArticleTable& table = browser_->Table();
    auto fromTable = [&table](const std::string& text) { return ArticleText(table, text); };
    auto fromStation = [](const std::string& text) { return FromStation(text); };
    fill(campi_, browser_->FieldNames(), fromTable);
    fill(chiavi_, browser_->IndexNames(), fromTable);
    // "None" is a caption; the other two entries are field names.
    fill(filtro_, browser_->FilterEntries(), fromTable);
    if (filtro_->count() > 0) filtro_->setItemText(0, fromStation(browser_->FilterEntries()[0]));
}

void ArticlesTab::ShowMode() {
    const bool open = browser_ != nullptr;
    const bool edit = open && browser_->Mode() == BrowseMode::Edit;
    for (QWidget* browseOnly : std::initializer_list<QWidget*>{
             campi_, filtro_, filterLabel_, lowStock_, exportCsv_, savePdf_, reprice_})
        browseOnly->setVisible(!edit);
    for (QWidget* editOnly : std::initializer_list<QWidget*>{chiavi_, editDone_})
        editOnly->setVisible(edit);
    navigator_->SetEditable(edit);
    setEnabled(open);
}

void ArticlesTab::Redraw() {
    if (!browser_) return;
    if (browser_->RowsRevision() != rowsDrawn_) {
        model_->Reset();
        rowsDrawn_ = browser_->RowsRevision();
        FitTitles();
    } else {
        // Repainting reads the values again; a change signal would also put
        // the table's value back into an editor the operator is typing in.
        grid_->viewport()->update();
    }
    revisionDrawn_ = browser_->Revision();
    const auto shown = browser_->ViewRows().size();
    rowCount_->setText(browser_->Mode() == BrowseMode::Browse && !browser_->QueryOpen()
                           ? QString("No articles shown: the filter was refused")
                           : QString("%1 articles").arg(shown));
    ShowCurrent();
}

// The grid stands on the browser's current row.
void ArticlesTab::ShowCurrent() {
    const auto current = browser_->Current();
    const auto position = current ? browser_->PositionInView(*current) : std::nullopt;
    if (!position) return;
    const int row = static_cast<int>(*position);
    if (grid_->currentIndex().row() == row) return;
    following_ = true;
    const int column = std::max(0, grid_->currentIndex().column());
    grid_->setCurrentIndex(model_->index(row, column));
    grid_->scrollTo(model_->index(row, column));
    following_ = false;
}

// A column is widened when its title does not fit ("STOCK_QTY (3)"), a
// code column to a whole bar code and the names to a shop's usual length; a
// width the operator gave it by hand is otherwise kept.
void ArticlesTab::FitTitles() {
    QHeaderView* header = grid_->horizontalHeader();
    const QFontMetrics titles(header->font());
    const QFontMetrics cells(grid_->font());
    for (int column = 0; column < model_->columnCount(); ++column) {
        const QString title =
            model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        int needed = titles.horizontalAdvance(title);
        const int field = model_->FieldOf(column);
        if (field == BarCodeField || field == LinkField)
            needed = std::max(needed, cells.horizontalAdvance(QString(kBarCodeDigits, '8')));
        else if (field == NameField)
            needed = std::max(needed, cells.averageCharWidth() * kShownNameLength);
        needed += 16;
        if (header->sectionSize(column) < needed) header->resizeSection(column, needed);
    }
}

void ArticlesTab::GridMoved(const QModelIndex& current) {
    if (following_ || !browser_ || !current.isValid()) return;
    browser_->SetCurrent(model_->RecordAt(current.row()));
    revisionDrawn_ = browser_->Revision();
}

// The browse grid's columns 7 to 9.
void ArticlesTab::HideFlagColumns(bool hidden) {
    for (int column = 7; column <= 9; ++column)
        grid_->setColumnHidden(column, hidden);
}

// The filter of the selected entry (none for a typed text), the sort field.
void ArticlesTab::RebuildFromSelectors() {
    if (!browser_) return;
    int entry = filtro_->currentIndex();
    if (entry >= 0 && filtro_->currentText() != filtro_->itemText(entry)) entry = -1;
    browser_->SelectorsChanged(entry, campi_->currentIndex());
    HideFlagColumns(false);
    Redraw();
}

void ArticlesTab::FilterEntered() {
    if (!browser_) return;
    browser_->FilterTyped(ToArticleText(browser_->Table(), filtro_->currentText()),
                          campi_->currentIndex());
    HideFlagColumns(false);
    Redraw();
}

void ArticlesTab::TitleClicked(int column) {
    if (!browser_ || browser_->Mode() != BrowseMode::Browse) return;
    const std::string& field =
        browser_->FieldNames().at(static_cast<std::size_t>(model_->FieldOf(column)));
    if (!selection_.Click(column, field)) return;
    model_->TitlesChanged();
    FitTitles();
    emit PrintableChanged(selection_.CanPrint());
}

void ArticlesTab::EnterEditMode() {
    if (!browser_) return;
    emit WantsFront();
    if (!browser_->EnterEditMode()) return;
    HideFlagColumns(false);
    selection_.Clear();
    emit PrintableChanged(false);
    ShowMode();
    Redraw();
}

ArticlePrintoutData ArticlesTab::PrintoutData() const {
    return {&browser_->Table(), browser_->QueryRows(), selection_.ChosenFields(),
            QDateTime::currentDateTime()};
}

void ArticlesTab::ShowPrintout() {
    if (browser_ && selection_.CanPrint()) ShowArticlePrintoutPreview(this, PrintoutData());
}

// What the table has to say after the operator's own change (its production
// index detached by the first write it cannot follow) is told at once, in a
// box: the status line alone would be missed.
void ArticlesTab::TellNotices() {
    for (const std::string& notice : station_.TakeArticleNotices())
        station_.Operator().ShowInfo(notice);
}

void ArticlesTab::SavePrintoutPdf() {
    if (browser_ && selection_.CanPrint()) AskAndSaveArticlePrintoutPdf(this, PrintoutData());
}

void ArticlesTab::Navigate(ArticleNavigator::Button button) {
    if (!browser_) return;
    const int rows = model_->rowCount();
    const QModelIndex at = grid_->currentIndex();
    auto go = [this, at](int row) {
        grid_->setCurrentIndex(model_->index(row, std::max(0, at.column())));
    };
    switch (button) {
    case ArticleNavigator::First:
        if (rows > 0) go(0);
        break;
    case ArticleNavigator::Prior:
        if (at.row() > 0) go(at.row() - 1);
        break;
    case ArticleNavigator::Next:
        if (at.row() + 1 < rows) go(at.row() + 1);
        break;
    case ArticleNavigator::Last:
        if (rows > 0) go(rows - 1);
        break;
    case ArticleNavigator::Insert:
        InsertRow();
        break;
    case ArticleNavigator::Delete:
        DeleteRow();
        break;
    case ArticleNavigator::Edit:
        if (at.isValid()) grid_->edit(at);
        break;
    case ArticleNavigator::Post:
        grid_->PostEdit();
        break;
    case ArticleNavigator::Cancel:
        grid_->CancelEdit();
        break;
    case ArticleNavigator::Refresh:
        if (browser_->Mode() == BrowseMode::Edit) browser_->Refresh();
        Redraw();
        break;
    case ArticleNavigator::Count:
        break;
    }
}

// A row is inserted with its code, as "By Code" inserts one: the bar code
// is not edited in the grid.
void ArticlesTab::InsertRow() {
    bool ok = false;
    const QString code = QInputDialog::getText(
        this, FromStation(station_.Caption(CaptionIndex::InsertNewRecord)),
        browser_->FieldNames().front().c_str(), QLineEdit::Normal, searchText_->text(), &ok);
    if (!ok) return;
    browser_->SearchByCode(code.toStdString());
    TellNotices();
    Redraw();
}

void ArticlesTab::DeleteRow() {
    const auto current = browser_->Current();
    if (!current) return;
    const std::string code(browser_->Table().Text(*current, 0));
    if (!station_.Operator().AskYesNo("Delete record " + code + " ?")) return;
    if (auto refusal = browser_->DeleteRow(*current)) station_.Operator().ShowInfo(*refusal);
    Redraw();
}

void ArticlesTab::ChooseCsvFile() {
    if (!browser_) return;
    const QString path = QFileDialog::getSaveFileName(this, exportCsv_->text(), QString(),
                                                      "CSV (*.csv);;All files (*)");
    if (!path.isEmpty()) ExportCsv(path);
}

bool ArticlesTab::ExportCsv(const QString& path) {
    if (!browser_) return false;
    const ArticleTable& table = browser_->Table();
    const ColumnLayout& columns = ColumnsOf(BrowseMode::Browse);
    const std::string text =
        ViewCsv(table, browser_->QueryRows(), std::vector<int>(columns.begin(), columns.end()),
                [&table](std::string_view value) {
                    return ArticleText(table, value).toUtf8().toStdString();
                });
    // A file chosen over the table, its journal or another station's table
    // would lose the sales in it.
    if (const std::string why = RefuseOutputPath(table, path.toStdString()); !why.empty()) {
        station_.Operator().ShowInfo(why);
        return false;
    }
    if (auto error = WriteFileWhole(path.toStdString(), text)) {
        station_.Operator().ShowInfo(error->Describe());
        return false;
    }
    return true;
}

void ArticlesTab::ImportArticles() {
    if (!browser_) return;
    FileDialogRequest request;
    request.Mode = FileDialogMode::Open;
    request.Filter = "CSV files|*.csv|All files|*";
    const FileDialogAnswer answer = station_.Operator().ChooseFile(request);
    if (answer.Cancelled || answer.Name.empty()) return;
    ImportFile(answer.Name);
}

bool ArticlesTab::ImportFile(const std::string& path) {
    if (!browser_ || !station_.Articles()) return false;
    auto plan = PreviewImportFile(*station_.Articles(), path);
    if (auto* error = std::get_if<FileError>(&plan)) {
        station_.Operator().ShowInfo(error->Describe());
        return false;
    }
    return ShowPlan(std::get<ChangePlan>(std::move(plan)));
}

bool ArticlesTab::ShowPlan(ChangePlan plan) {
    const bool reprice = plan.What == "reprice";
    std::vector<CodePrice> prices;
    for (const PlanRow& row : plan.Rows) {
        if (row.Status != PlanStatus::Changed) continue;
        for (const FieldChange& change : row.Changes)
            if (change.Field == "PRICE") {
                char* end = nullptr;
                const long long price = std::strtoll(change.New.c_str(), &end, 10);
                if (end != change.New.c_str()) prices.push_back({row.Code, price});
            }
    }
    ChangePlanDialog dialog(std::move(plan), *station_.Articles(), station_.Operator(), this);
    runDialog_(dialog);
    if (!dialog.Applied()) return false;
    Reload();
    if (reprice && !prices.empty()) CarryToRegisters(prices);
    return true;
}

// The registers sell some articles as PLUs of their own, found by their bar
// code: the new prices can go to them too, as a Configure of PLU prices with
// its selection of registers and its warning.
void ArticlesTab::CarryToRegisters(const std::vector<CodePrice>& prices) {
    OperatorInterface& ui = station_.Operator();
    if (!ui.AskYesNo("Carry the new prices to the registers' PLUs with the same bar codes ?"))
        return;
    // As a Configure from the menu: what is typed on the editing forms goes in
    // first, so the carried prices come last, and a wrong field stops the run
    // before anything is carried.
    if (commitEdits_ && !commitEdits_()) return;
    const std::vector<int> changed = CarryPricesToPlus(station_.image(), prices);
    if (changed.empty()) {
        ui.ShowInfo("No PLU of the registers has these bar codes");
        return;
    }
    station_.ImageEdited();
    station_.ChooseTargetsForWrite(Command::ConfigurePluPrices);
}

void ArticlesTab::UndoLastBatch() {
    if (!browser_ || !station_.Articles()) return;
    if (!station_.Operator().AskYesNo("Undo the last import or price change ?")) return;
    auto undone = station_.Articles()->UndoLastBatch();
    if (auto* error = std::get_if<FileError>(&undone)) {
        station_.Operator().ShowInfo("Nothing was undone: " + error->Message);
        return;
    }
    const BatchOutcome& outcome = std::get<BatchOutcome>(undone);
    station_.Operator().ShowInfo("Undone: " + std::to_string(outcome.Changed) +
                                 " rows as they were, " + std::to_string(outcome.Removed) +
                                 " new rows deleted");
    Reload();
}

void ArticlesTab::ShowReprice() {
    if (!browser_ || !station_.Articles()) return;
    // The view's filter, unless it is "None".
    const bool none =
        filtro_->currentIndex() == 0 && filtro_->currentText() == filtro_->itemText(0);
    RepriceDialog dialog(browser_->Table(), station_.Operator(),
                         none ? QString() : filtro_->currentText(), this);
    if (runDialog_(dialog) != QDialog::Accepted) return;
    if (auto plan = dialog.MakePlan()) ShowPlan(std::move(*plan));
}

void ArticlesTab::Reload() {
    if (!browser_) return;
    if (browser_->Mode() == BrowseMode::Browse) RebuildFromSelectors();
    TellNotices();
    Redraw();
}

void ArticlesTab::ShowShelfLabels() {
    if (!browser_) return;
    QInputDialog ask(this);
    ask.setObjectName("LabelLayout");
    ask.setWindowTitle("Print Shelf Labels");
    ask.setLabelText("Labels across x down (3x8, 4x10, or your own):");
    ask.setComboBoxItems({"3x8", "4x10"});
    ask.setComboBoxEditable(true);
    if (runDialog_(ask) != QDialog::Accepted) return;
    auto layout = LabelLayout::Parse(ask.textValue().trimmed().toStdString(), 8);
    if (auto* why = std::get_if<std::string>(&layout)) {
        station_.Operator().ShowInfo(*why);
        return;
    }
    const ArticleTable& table = browser_->Table();
    std::vector<LabelArticle> labels;
    for (uint32_t record : browser_->ViewRows())
        labels.push_back(LabelFor(table, record, 2, true));
    ShelfLabelsPreview preview(LayOutLabels(labels, std::get<LabelLayout>(layout)), this);
    runDialog_(preview);
}
