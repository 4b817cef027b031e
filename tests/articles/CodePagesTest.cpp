// A table's names reach the register's character table as the station's
// own characters (Windows-1252), whatever code page the table is in.
#include "articles/CodePages.h"

#include <gtest/gtest.h>

namespace {

TEST(StationText, TheTablesCodePageBecomesTheStationsOwn) {
    const struct {
        const char* codePage;
        std::string table;
        std::string station;
    } cases[] = {
        {"IBM850", "CAF\x90", "CAF\xC9"},       // É
        {"IBM437", "\x9F", "\x83"},             // ƒ
        {"IBM437", "\xC9", "?"},                // a box corner: no place for it
        {"windows-1250", "\x8A", "\x8A"},       // Š
        {"windows-1250", "\x81", "?"},          // a byte the code page leaves undefined
        {"windows-1251", "\xC0", "?"},          // А (Cyrillic)
        {"IBM866", "MILK \xA0", "MILK ?"},      // а
        {"windows-1252", "CAF\xC9", "CAF\xC9"}, // the station's own: as it is
        {"no-such-page", "CAF\x90", "CAF\x90"}, // a code page not known: as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(StationText(c.table, c.codePage), c.station) << c.codePage;
}

} // namespace
