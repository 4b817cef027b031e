#pragma once

#include <optional>
#include <string>

struct sqlite3;
class ArticleTable;

// Makes the rows `table` holds in memory a read-only table of the engine,
// named `tableName` in its temp schema: one column per field, named as the
// field; character and date fields as text without their padding, compared
// ignoring case; numbers with no decimals as integers, the others as reals;
// logicals as 0 or 1. The row id is the record number and deleted records
// are not rows. Nothing is copied: a query reads the table as it is then.
// `table` must outlive the connection. Returns the engine's message on
// failure.
std::optional<std::string> CreateArticleRows(sqlite3* db, const ArticleTable& table,
                                             const std::string& tableName);
