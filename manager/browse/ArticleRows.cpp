/*
 * Implements the SQLite virtual-table module behind CreateArticleRows. Connect declares one column
 * per field, in field order, with a type chosen by KindOf and Declared. A cursor walks the record
 * numbers and skips records the table does not show. Column converts the field under the cursor
 * according to its kind, and RowId reports the record number. BestIndex offers only a full scan,
 * leaving filtering and sorting to the engine.
 */
#include "browse/ArticleRows.h"

#include "articles/ArticleTable.h"
#include "browse/ConditionText.h"

#include <sqlite3.h>

#include <cmath>
#include <vector>

namespace {

enum class ColumnKind { Text, Integer, Real, Logical };

// N and F fields without decimals become integers and those with decimals reals. L becomes logical
// and any other type is text.
ColumnKind KindOf(const DbfField& field) {
    switch (field.Type) {
    case 'N':
    case 'F':
        return field.Decimals == 0 ? ColumnKind::Integer : ColumnKind::Real;
    case 'L':
        return ColumnKind::Logical;
    default: // character, date, and whatever else a file may hold: its text
        return ColumnKind::Text;
    }
}

// Logicals are declared INTEGER because they come out as 0 or 1. Text compares without case
// through NOCASE.
const char* Declared(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Integer:
    case ColumnKind::Logical:
        return "INTEGER";
    case ColumnKind::Real:
        return "REAL";
    case ColumnKind::Text:
        break;
    }
    return "TEXT COLLATE NOCASE";
}

// Derived from sqlite3_vtab, so the pointer the engine passes back can be cast to it. kinds holds
// one entry per column, by column number.
struct RowsTable : sqlite3_vtab {
    const ArticleTable* table = nullptr;
    std::vector<ColumnKind> kinds;
};

// record is the row under the cursor; it equals RecordCount once the scan is past the end.
struct RowsCursor : sqlite3_vtab_cursor {
    const ArticleTable* table = nullptr;
    uint32_t record = 0;

    // Advances over records the table does not show, stopping at RecordCount.
    void SkipDeleted() {
        while (record < table->RecordCount() && !table->IsVisible(record))
            ++record;
    }
};

RowsTable& TableOf(sqlite3_vtab* vtab) {
    return *static_cast<RowsTable*>(vtab);
}
RowsCursor& CursorOf(sqlite3_vtab_cursor* cursor) {
    return *static_cast<RowsCursor*>(cursor);
}

// The table name in the declaration is ignored by the engine. Column i is field i, which Column
// relies on when it casts the column number.
int Connect(sqlite3* db, void* client, int, const char* const*, sqlite3_vtab** out, char** error) {
    const auto& table = *static_cast<const ArticleTable*>(client);
    auto rows = std::make_unique<RowsTable>();
    rows->table = &table;
    std::string declaration = "CREATE TABLE x(";
    for (std::size_t i = 0; i < table.File().FieldCount(); ++i) {
        const DbfField& field = table.File().FieldAt(i);
        rows->kinds.push_back(KindOf(field));
        declaration +=
            (i == 0 ? "" : ", ") + QuoteIdentifier(field.Name) + " " + Declared(rows->kinds.back());
    }
    declaration += ")";
    // The unique_ptr frees the new table if the declaration fails; ownership passes to the engine
    // only on success.
    if (const int result = sqlite3_declare_vtab(db, declaration.c_str()); result != SQLITE_OK) {
        *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return result;
    }
    // Only ever named in the statement itself, never from a view or trigger.
    sqlite3_vtab_config(db, SQLITE_VTAB_DIRECTONLY);
    *out = rows.release();
    return SQLITE_OK;
}

// Also used as xDestroy, since the table has no storage of its own to remove.
int Disconnect(sqlite3_vtab* vtab) {
    delete &TableOf(vtab);
    return SQLITE_OK;
}

int BestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    // One way in: every row, in record order; the engine applies the
    // condition and sorts.
    const auto rows = static_cast<double>(TableOf(vtab).table->RecordCount());
    // No constraint is marked as used. The +1 keeps the cost and row estimate above zero for an
    // empty table.
    info->estimatedCost = rows + 1;
    info->estimatedRows = static_cast<sqlite3_int64>(rows) + 1;
    return SQLITE_OK;
}

int OpenCursor(sqlite3_vtab* vtab, sqlite3_vtab_cursor** out) {
    auto* cursor = new RowsCursor();
    cursor->table = TableOf(vtab).table;
    *out = cursor;
    return SQLITE_OK;
}

int CloseCursor(sqlite3_vtab_cursor* cursor) {
    delete &CursorOf(cursor);
    return SQLITE_OK;
}

// The index arguments are ignored because BestIndex asks for none; each scan restarts at record 0.
int Filter(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**) {
    auto& c = CursorOf(cursor);
    c.record = 0;
    c.SkipDeleted();
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* cursor) {
    auto& c = CursorOf(cursor);
    ++c.record;
    c.SkipDeleted();
    return SQLITE_OK;
}

int AtEnd(sqlite3_vtab_cursor* cursor) {
    const auto& c = CursorOf(cursor);
    return c.record >= c.table->RecordCount() ? 1 : 0;
}

// The 9.0e15 bound keeps values below 2^53, where a double holds each integer exactly. For
// example, 42.0 becomes the integer 42 and 2.5 stays 2.5.
void ResultNumber(sqlite3_context* context, double value) {
    // Integers as integers, so that they compare and show as the field
    // holds them; a fraction in a field without decimals stays a fraction.
    if (std::nearbyint(value) == value && std::fabs(value) < 9.0e15)
        sqlite3_result_int64(context, static_cast<sqlite3_int64>(value));
    else
        sqlite3_result_double(context, value);
}

int Column(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column) {
    const auto& c = CursorOf(cursor);
    const auto& rows = TableOf(cursor->pVtab);
    const auto field = static_cast<std::size_t>(column);
    switch (rows.kinds[field]) {
    case ColumnKind::Text: {
        const std::string_view text = c.table->Text(c.record, field);
        // SQLITE_TRANSIENT makes the engine copy the text, since the view points into the table's
        // memory.
        sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    case ColumnKind::Integer:
        ResultNumber(context, c.table->Number(c.record, field));
        break;
    case ColumnKind::Real:
        sqlite3_result_double(context, c.table->Number(c.record, field));
        break;
    case ColumnKind::Logical:
        sqlite3_result_int(context, c.table->Logical(c.record, field) ? 1 : 0);
        break;
    }
    return SQLITE_OK;
}

int RowId(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid) {
    *rowid = CursorOf(cursor).record;
    return SQLITE_OK;
}

// Without xUpdate the engine refuses every write to the table.
const sqlite3_module& Module() {
    // Built once on first use; xCreate and xConnect share Connect because there is nothing to
    // create beyond the declaration.
    static const sqlite3_module module = [] {
        sqlite3_module m{};
        m.xCreate = &Connect;
        m.xConnect = &Connect;
        m.xBestIndex = &BestIndex;
        m.xDisconnect = &Disconnect;
        m.xDestroy = &Disconnect;
        m.xOpen = &OpenCursor;
        m.xClose = &CloseCursor;
        m.xFilter = &Filter;
        m.xNext = &Next;
        m.xEof = &AtEnd;
        m.xColumn = &Column;
        m.xRowid = &RowId;
        return m;
    }();
    return module;
}

} // namespace

std::optional<std::string> CreateArticleRows(sqlite3* db, const ArticleTable& table,
                                             const std::string& tableName) {
    // The table is passed as client data with no destructor, since the caller owns it. The
    // const_cast exists only because client data is a plain void pointer; Connect casts it back to
    // const.
    if (sqlite3_create_module_v2(db, "vemo_article_rows", &Module(),
                                 const_cast<ArticleTable*>(&table), nullptr) != SQLITE_OK)
        return std::string(sqlite3_errmsg(db));
    const std::string create =
        "CREATE VIRTUAL TABLE temp." + QuoteIdentifier(tableName) + " USING vemo_article_rows";
    char* error = nullptr;
    // The table is created in the temp schema. An error from exec is copied before sqlite3_free
    // releases it.
    if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error != nullptr ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        return message;
    }
    return std::nullopt;
}
