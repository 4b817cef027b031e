#pragma once

#include <string>
#include <string_view>
#include <vector>

// One index of a table's production index file (.mdx), as far as the station
// needs it: its name, the key expression and whether it has a FOR clause.
// The station never writes the .mdx; it keeps its own indexes in memory.
struct MdxTag {
    std::string Name;
    std::string KeyExpression;
    bool HasForClause = false;
};

// Reads the tag table of a production index file held in `bytes`. Tags whose
// header lies outside the file are left out; a file too short for a tag
// table gives none.
std::vector<MdxTag> ParseMdxTags(std::string_view bytes);

// The production index beside a table: same name, extension .mdx or .MDX.
// Empty when there is none.
std::string FindMdxFile(const std::string& tablePath);

// Whether a key expression reads a field, by name (case-insensitive, as a
// whole word: "NAME" is not read by "UPPER(NAMES)").
bool ExpressionUsesField(std::string_view expression, std::string_view fieldName);
