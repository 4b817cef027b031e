/*
 * Keeps the article tab's two row lists over one table and the row each one stands on. The browse
 * view comes from ArticleQuery, which filters by a condition and sorts by one field. The edit view
 * is the whole table in the chosen index's order, built by RowOrder and sorted only when first
 * read. The mode decides which list and current row ViewRows and Current report. Table
 * notifications arrive in Changed and searches and mode switches carry the current row between
 * views by bar code. Every visible change bumps revision_, and a change of rows, order or mode
 * also bumps rowsRevision_, so the grid knows what to redraw.
 */
#include "browse/ArticleBrowser.h"

#include "articles/ArticleFields.h"
#include "articles/ArticleViews.h"
#include "browse/ArticleQuery.h"
#include "browse/SearchCode.h"
#include "common/CaptionIndex.h"
#include "common/CaptionTable.h"
#include "common/OperatorInterface.h"

#include <algorithm>

namespace {

// Each entry is the field shown in that column. Both layouts hold fields 0 to 10 once each and
// differ only in their order.
constexpr ColumnLayout BrowseColumns = {0, 1, 2, 6, 8, 7, 10, 3, 4, 5, 9};
constexpr ColumnLayout EditColumns = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 9};

} // namespace

// Returns a reference to a namespace-scope constant, so it stays valid for the whole run.
const ColumnLayout& ColumnsOf(BrowseMode mode) {
    return mode == BrowseMode::Browse ? BrowseColumns : EditColumns;
}

ArticleBrowser::ArticleBrowser(ArticleTable& table, const CaptionTable& captions,
                               OperatorInterface& ui, std::string tableName)
    : table_(table), captions_(captions), ui_(ui) {
    // Field names are collected first because the filter entries below index them by field number.
    for (std::size_t field = 0; field < table.File().FieldCount(); ++field)
        fieldNames_.push_back(table.File().FieldAt(field).Name);
    // Entry 0 adds no condition; entries 1 and 2 are condition texts built from the table's own
    // field names, so they match however the fields are spelled.
    filterEntries_ = {Caption(CaptionIndex::NoFilter),
                      fieldNames_[StockQtyField] + "<" + fieldNames_[MinStockField],
                      fieldNames_[SoldQtyField] + ">0"};
    // A failed open is only reported. query_ then stays null and RunQuery leaves the browse view
    // empty and closed.
    auto opened = ArticleQuery::Open(table, std::move(tableName));
    if (auto* query = std::get_if<std::unique_ptr<ArticleQuery>>(&opened))
        query_ = std::move(*query);
    else
        ui_.ShowInfo(std::get<std::string>(opened));
    // In browse mode this only builds the order and marks the edit view unsorted; no sort is done
    // yet.
    ChooseIndex(0);
    // No filter, sorted by field 0.
    SelectorsChanged(0, 0);
    // Subscribed last, so Changed can only run once the order and both views exist.
    subscription_ = table_.Subscribe([this](const ArticleChange& change) { Changed(change); });
}

ArticleBrowser::~ArticleBrowser() = default;

const std::string& ArticleBrowser::Caption(int n) const {
    return captions_.Caption(n);
}

// Names come in the table's index order, so position i is what ChooseIndex(i) selects.
std::vector<std::string> ArticleBrowser::IndexNames() const {
    std::vector<std::string> names;
    for (const ArticleIndex& index : table_.Indexes())
        names.push_back(index.Name);
    return names;
}

// Any entry outside 1 to size-1, such as 0 or the -1 of typed text, gives no condition; entry 2
// gives the third filter text.
void ArticleBrowser::SelectorsChanged(int filterEntry, int sortField) {
    std::optional<std::string> condition;
    if (filterEntry >= 1 && filterEntry < static_cast<int>(filterEntries_.size()))
        condition = filterEntries_[static_cast<std::size_t>(filterEntry)];
    RunQuery(condition, sortField);
}

// A typed text is always passed as a condition; only SelectorsChanged can run without one.
void ArticleBrowser::FilterTyped(const std::string& condition, int sortField) {
    RunQuery(condition, sortField);
}

void ArticleBrowser::RunQuery(const std::optional<std::string>& condition, int sortField) {
    // The old result is dropped and both revisions bumped before anything can fail. A missing
    // query or refused condition then leaves an empty, closed view, not stale rows.
    queryOpen_ = false;
    queryRows_.clear();
    ++revision_;
    ++rowsRevision_;
    if (!query_) return;
    // A sort field out of range falls back to field 0.
    if (sortField < 0 || sortField >= static_cast<int>(fieldNames_.size())) sortField = 0;
    auto selected = query_->Select(condition, fieldNames_[static_cast<std::size_t>(sortField)]);
    // The text is taken even when the select fails, so the tab shows the query that was refused.
    queryText_ = query_->LastText();
    if (auto* message = std::get_if<std::string>(&selected)) {
        ui_.ShowInfo(*message);
        return;
    }
    queryRows_ = std::move(std::get<std::vector<uint32_t>>(selected));
    queryOpen_ = true;
    // The grid stands on the first row of a new result, as on any reopening.
    queryCurrent_ = queryRows_.empty() ? std::nullopt : std::optional(queryRows_.front());
}

// An index out of range falls back to 0. A table with no indexes is ordered by the bar code,
// case-sensitively.
void ArticleBrowser::ChooseIndex(int index) {
    const auto& indexes = table_.Indexes();
    if (index < 0 || index >= static_cast<int>(indexes.size())) index = 0;
    index_ = index;
    const ArticleIndex* chosen =
        indexes.empty() ? nullptr : &indexes[static_cast<std::size_t>(index)];
    tableOrder_ = std::make_unique<RowOrder>(table_, chosen ? chosen->Field : BarCodeField,
                                             chosen && chosen->CaseInsensitive);
    SortTable();
}

// The cache is dropped and the order counted as changed. Edit mode sorts again at once; browse
// mode waits until TableRows is next read.
void ArticleBrowser::SortTable() {
    tableSorted_ = false;
    tableRows_.clear();
    ++revision_;
    ++rowsRevision_;
    if (mode_ == BrowseMode::Edit) EnsureTableSorted();
}

// Const because the sorted rows are a cache, kept in mutable members.
void ArticleBrowser::EnsureTableSorted() const {
    if (tableSorted_) return;
    tableRows_ = tableOrder_->Sorted();
    tableSorted_ = true;
    // A current row no longer visible is dropped, and an empty current row falls back to the first
    // sorted row.
    if (tableCurrent_ && !table_.IsVisible(*tableCurrent_)) tableCurrent_.reset();
    if (!tableCurrent_ && !tableRows_.empty()) tableCurrent_ = tableRows_.front();
}

const std::vector<uint32_t>& ArticleBrowser::TableRows() const {
    EnsureTableSorted();
    return tableRows_;
}

void ArticleBrowser::Refresh() {
    SortTable();
}

// Every change keeps the edit view in its order without sorting it again;
// the browse view keeps its rows (it is re-run only by the selectors) and
// shows their values as they are now. A deleted row leaves both.
void ArticleBrowser::Changed(const ArticleChange& change) {
    // A Repaired change is answered with a full resort instead of placing one record.
    if (change.What == ArticleChange::Kind::Repaired) {
        SortTable();
        return;
    }
    // Only a filled cache is kept in place. Place reports whether the rows moved, which bumps
    // rowsRevision_. An unsorted cache needs nothing, since its next read sorts anyway.
    if (tableSorted_ && tableOrder_->Place(tableRows_, change.Record)) ++rowsRevision_;
    if (change.What == ArticleChange::Kind::Deleted) {
        ++rowsRevision_;
        queryRows_.erase(std::remove(queryRows_.begin(), queryRows_.end(), change.Record),
                         queryRows_.end());
        if (queryCurrent_ == change.Record) queryCurrent_.reset();
        if (tableCurrent_ == change.Record) tableCurrent_.reset();
    }
    // Bumped for every change, since at least the shown values may differ.
    ++revision_;
}

// Edit mode reads through TableRows, which sorts on demand.
const std::vector<uint32_t>& ArticleBrowser::ViewRows() const {
    return mode_ == BrowseMode::Browse ? queryRows_ : TableRows();
}

std::optional<uint32_t> ArticleBrowser::Current() const {
    return mode_ == BrowseMode::Browse ? queryCurrent_ : tableCurrent_;
}

// The position check keeps each current row inside its own view.
void ArticleBrowser::SetCurrent(uint32_t record) {
    if (!PositionInView(record)) return;
    (mode_ == BrowseMode::Browse ? queryCurrent_ : tableCurrent_) = record;
}

std::optional<std::size_t> ArticleBrowser::PositionInView(uint32_t record) const {
    const auto& rows = ViewRows();
    if (mode_ == BrowseMode::Edit) {
        // The edit view is sorted: its place is found without a scan.
        auto at = std::lower_bound(rows.begin(), rows.end(), record, *tableOrder_);
        if (at != rows.end() && *at == record) return static_cast<std::size_t>(at - rows.begin());
        return std::nullopt;
    }
    auto at = std::find(rows.begin(), rows.end(), record);
    if (at == rows.end()) return std::nullopt;
    return static_cast<std::size_t>(at - rows.begin());
}

// The code is looked up on the bar-code key whatever index orders the edit
// view, so "By Code" finds codes after another index was chosen too.
CodeSearchOutcome ArticleBrowser::SearchByCode(const std::string& text) {
    // A bad code is refused, a code in the table moves both current rows, and an unknown code is
    // reported in browse mode. In edit mode the operator is asked whether to insert it.
    const std::optional<std::string> code = ParseSearchCode(text);
    if (!code) {
        ui_.ShowInfo(Caption(CaptionIndex::BadArticleCode));
        return CodeSearchOutcome::BadCode;
    }
    if (const auto record = table_.FindCode(*code)) {
        tableCurrent_ = *record;
        // The browse view moves only if the row passed its filter; otherwise queryCurrent_ stays
        // where it was.
        if (const auto inQuery = LocateRow(table_, queryRows_, BarCodeField, *code, false))
            queryCurrent_ = *inQuery;
        ++revision_;
        return CodeSearchOutcome::Found;
    }
    if (mode_ == BrowseMode::Browse) {
        ui_.ShowInfo(Caption(CaptionIndex::CodeWord) + " " + *code + " " +
                     Caption(CaptionIndex::NotFound));
        return CodeSearchOutcome::NotFound;
    }
    if (!ui_.AskYesNo(Caption(CaptionIndex::InsertNewRecord) + " " + *code + " ?"))
        return CodeSearchOutcome::NotInserted;
    if (auto error = InsertCode(*code)) {
        ui_.ShowInfo(*error);
        return CodeSearchOutcome::InsertFailed;
    }
    return CodeSearchOutcome::Inserted;
}

// Returns the table's error text, or nothing once the new record is current in the edit view.
std::optional<std::string> ArticleBrowser::InsertCode(const std::string& code) {
    auto inserted = table_.InsertArticle(code);
    if (auto* error = std::get_if<FileError>(&inserted)) return error->Describe();
    // The table told us of the new row, which is in the edit view by now.
    tableCurrent_ = std::get<uint32_t>(inserted);
    ++revision_;
    return std::nullopt;
}

bool ArticleBrowser::SearchByName(const std::string& text) {
    // In browse mode the edit view is placed when edit mode is entered, by
    // the bar code of the browse view's row: it need not be sorted for this.
    std::optional<uint32_t> inTable;
    // An unsorted cache in browse mode is not searched, which spares a sort that may never be
    // needed.
    if (mode_ == BrowseMode::Edit || tableSorted_)
        inTable = LocateRow(table_, TableRows(), NameField, text, true);
    const auto inQuery = LocateRow(table_, queryRows_, NameField, text, true);
    // Each view moves only where it found a match, so one view can move while the other stays.
    if (inTable) tableCurrent_ = inTable;
    if (inQuery) queryCurrent_ = inQuery;
    if (inTable || inQuery) ++revision_;
    return inTable || inQuery;
}

bool ArticleBrowser::EnterEditMode() {
    if (mode_ == BrowseMode::Edit) return false;
    // The browse row is noted before the switch. TableRows then sorts if needed, and the edit view
    // lands on the row with the same bar code.
    const std::optional<uint32_t> noted = queryCurrent_;
    mode_ = BrowseMode::Edit;
    ++rowsRevision_;
    if (noted) {
        const std::string code(table_.Text(*noted, BarCodeField));
        if (const auto record = LocateRow(table_, TableRows(), BarCodeField, code, false))
            tableCurrent_ = record;
    }
    ++revision_;
    return true;
}

bool ArticleBrowser::LeaveEditMode() {
    if (mode_ == BrowseMode::Browse) return false;
    // The edit row is noted before SortTable drops the cache, which in browse mode is not rebuilt
    // until the next entry to edit mode.
    const std::optional<uint32_t> noted = tableCurrent_;
    mode_ = BrowseMode::Browse;
    SortTable(); // the navigator's refresh of the table
    // The noted row is read only while still visible, before its bar code is looked up in the
    // browse rows.
    if (noted && table_.IsVisible(*noted)) {
        const std::string code(table_.Text(*noted, BarCodeField));
        if (const auto record = LocateRow(table_, queryRows_, BarCodeField, code, false))
            queryCurrent_ = record;
    }
    ++revision_;
    return true;
}

std::optional<std::string> ArticleBrowser::SetField(uint32_t record, std::size_t field,
                                                    const DbfValue& value) {
    // Refused in browse mode, for the bar code field and for field numbers past the table's
    // fields.
    if (mode_ != BrowseMode::Edit || field == BarCodeField || field >= fieldNames_.size())
        return "This field cannot be changed here";
    if (!table_.IsVisible(record)) return "The row is no longer in the table";
    // The edit carries just this field, so posting it leaves the row's other fields as the table
    // holds them.
    RowEdit edit(record);
    edit.Set(field, value);
    if (auto error = table_.Post(edit)) return error->Describe();
    return std::nullopt;
}

// Refused in browse mode; the table's error comes back as text.
std::optional<std::string> ArticleBrowser::DeleteRow(uint32_t record) {
    if (mode_ != BrowseMode::Edit) return "Rows are deleted in edit mode";
    if (auto error = table_.Delete(record)) return error->Describe();
    return std::nullopt;
}
