#pragma once

#include "articles/ArticleTable.h"
#include "browse/RowOrder.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ArticleQuery;
class CaptionTable;
class OperatorInterface;

// Browse mode shows the read-only browse query; edit mode the table itself
// in the order of the chosen index, where rows are edited in place.
enum class BrowseMode { Browse, Edit };

// The grid's eleven columns by mode: which field each column shows.
using ColumnLayout = std::array<int, 11>;
const ColumnLayout& ColumnsOf(BrowseMode mode);

// How "By Code" ended.
enum class CodeSearchOutcome { BadCode, Found, NotFound, Inserted, NotInserted, InsertFailed };

// The article tab without its widgets: the two views of the table, their
// current rows, the searches and the mode. The window draws it and passes
// the operator's clicks on; messages and questions go through the operator
// interface, so the rules are tested without a window.
class ArticleBrowser {
  public:
    // The tab as a table opens: browse mode, no filter, ordered by the first
    // field, the edit view on the first index. `tableName` is the table's
    // file name, the name the browse query selects from.
    ArticleBrowser(ArticleTable& table, const CaptionTable& captions, OperatorInterface& ui,
                   std::string tableName);
    // May outlive the table only to be destroyed.
    ~ArticleBrowser();
    ArticleBrowser(const ArticleBrowser&) = delete;
    ArticleBrowser& operator=(const ArticleBrowser&) = delete;

    const ArticleTable& Table() const { return table_; }
    BrowseMode Mode() const { return mode_; }
    // Changes with everything the grid shows: rows, order, values, mode,
    // the current rows.
    uint64_t Revision() const { return revision_; }
    // Changes only when the rows of a view, their order or the mode change:
    // a booking that moves nothing leaves it.
    uint64_t RowsRevision() const { return rowsRevision_; }

    // The selectors: fields in physical order ("Campi"), the table's indexes
    // ("Chiavi"), and the filter entries ("Filtro").
    const std::vector<std::string>& FieldNames() const { return fieldNames_; }
    std::vector<std::string> IndexNames() const;
    const std::vector<std::string>& FilterEntries() const { return filterEntries_; }

    // --- browse mode: the query ---
    // The filter or sort selector changed: entry 1 or more of the filter
    // applies, entry 0 ("None") and a typed text (-1) add no condition.
    void SelectorsChanged(int filterEntry, int sortField);
    // Enter in the filter box: the text as typed is the condition.
    void FilterTyped(const std::string& condition, int sortField);
    // Closed after a condition the engine refused, until a valid rebuild.
    bool QueryOpen() const { return queryOpen_; }
    const std::vector<std::string>& QueryText() const { return queryText_; }
    const std::vector<uint32_t>& QueryRows() const { return queryRows_; }

    // --- edit mode: the table in index order ---
    void ChooseIndex(int index);
    int IndexChoice() const { return index_; }
    // Sorted when first needed: a table browsed and never edited is never
    // sorted in index order (a second sort of a large table at every opening).
    const std::vector<uint32_t>& TableRows() const;

    // The rows of the grid in the present mode, and the row it stands on.
    const std::vector<uint32_t>& ViewRows() const;
    std::optional<uint32_t> Current() const;
    // The grid moved; a record not in the view is ignored.
    void SetCurrent(uint32_t record);
    // Where a record stands in the present view, if it is there.
    std::optional<std::size_t> PositionInView(uint32_t record) const;

    // --- the searches ---
    CodeSearchOutcome SearchByCode(const std::string& text);
    // Case-insensitive prefix of NAME, in each view's order; nothing found
    // moves nothing and says nothing.
    bool SearchByName(const std::string& text);

    // --- the modes ---
    // False when already in edit mode (then nothing happens).
    bool EnterEditMode();
    bool LeaveEditMode();

    // --- editing in edit mode ---
    // Writes one field of one row (only that field: a sale booked on the row
    // meanwhile stays). The bar code is not edited here; it is refused, as
    // is any field in browse mode.
    std::optional<std::string> SetField(uint32_t record, std::size_t field, const DbfValue& value);
    std::optional<std::string> DeleteRow(uint32_t record);
    // Re-reads the table's order (the navigator's refresh).
    void Refresh();

  private:
    void Changed(const ArticleChange& change);
    void RunQuery(const std::optional<std::string>& condition, int sortField);
    // The edit view must be sorted again before it is next read.
    void SortTable();
    void EnsureTableSorted() const;
    std::optional<std::string> InsertCode(const std::string& code);
    const std::string& Caption(int n) const;

    ArticleTable& table_;
    const CaptionTable& captions_;
    OperatorInterface& ui_;
    std::unique_ptr<ArticleQuery> query_;
    ArticleSubscription subscription_;
    BrowseMode mode_ = BrowseMode::Browse;
    uint64_t revision_ = 1;
    uint64_t rowsRevision_ = 1;

    std::vector<std::string> fieldNames_;
    std::vector<std::string> filterEntries_;

    bool queryOpen_ = false;
    std::vector<std::string> queryText_;
    std::vector<uint32_t> queryRows_;
    std::optional<uint32_t> queryCurrent_;

    int index_ = 0;
    std::unique_ptr<RowOrder> tableOrder_;
    // A cache of the table in index order, filled by EnsureTableSorted.
    mutable std::vector<uint32_t> tableRows_;
    mutable bool tableSorted_ = false;
    mutable std::optional<uint32_t> tableCurrent_;
};
