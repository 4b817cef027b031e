#pragma once

#include "common/FileError.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// How much a CSV file may hold before it is refused as not a spreadsheet's:
// far above any article list, far below what would exhaust the station.
struct CsvLimits {
    std::size_t MostLineBytes = 1 << 20; // one record, quoted line ends included
    std::size_t MostColumns = 1024;
    std::size_t MostRecords = 20'000'000;
};

struct CsvRecord {
    int Line = 0; // where the record begins, counted from 1
    std::vector<std::string> Fields;
};

// A CSV file taken apart: its header row, then the records, blank lines left
// out. Fields are the file's bytes, unquoted; `Utf8` says how to read them
// (a byte-order mark, or bytes that are all well-formed UTF-8), else they are
// in the table's code page.
struct CsvDocument {
    bool Utf8 = true;
    char Separator = ',';
    int HeaderLine = 1;
    std::vector<std::string> Header;
    std::vector<CsvRecord> Records;
};

// "," or ";" between fields, whichever the header row uses more; fields in
// double quotes may hold separators, doubled quotes and line ends. Refuses an
// empty file, a NUL byte (not text), a record longer or wider than the limits
// and an unclosed quote, naming the file and the line.
std::variant<CsvDocument, FileError> ReadCsv(std::string_view bytes, const std::string& fileName,
                                             const CsvLimits& limits = {});

// The decimal mark of the numbers in the given columns: ',' when more of
// them are written with a comma between digits than with a point, else '.'.
char DetectDecimalMark(const CsvDocument& document, const std::vector<std::size_t>& columns);
