/*
 * Checks AuditFilter::Matches against one fixed audit entry: each case gives a filter of four
 * parts (text, action, first day, last day) and whether the entry is shown, and a failure prints
 * the case's name. The cases show that text is sought without regard to case in the details, user,
 * station and time, that the action must equal the whole name, and that both day bounds include
 * the entry's own day.
 */
#include "audit/AuditFilter.h"

#include <gtest/gtest.h>

namespace {

// User, station, program and register are the same for every entry, so only time, action and
// details vary.
AuditEntry Entry(const char* time, const char* action, const char* details) {
    AuditEntry entry;
    entry.Time = time;
    entry.User = "anna";
    entry.Station = "till-pc";
    entry.Program = "window";
    entry.Action = action;
    entry.Ecr = "2";
    entry.Details = details;
    return entry;
}

TEST(AuditFilter, EachPartNarrowsAndEmptyPartsLetAllThrough) {
    const AuditEntry edit =
        Entry("2026-12-13T23:59:59+01:00", "article-edit", "row 4 NAME: Milk -> MILK 1L");
    struct Case {
        const char* what;
        AuditFilter filter;
        bool shown;
    };
    // Text, action, first day, last day.
    const Case cases[] = {
        {"nothing asked", {"", "", "", ""}, true},
        {"text in the details, either case", {"milk 1l", "", "", ""}, true},
        {"text in the user", {"ANNA", "", "", ""}, true},
        {"text in the host", {"till-pc", "", "", ""}, true},
        {"text in the time", {"12-13T23", "", "", ""}, true},
        {"text nowhere", {"bread", "", "", ""}, false},
        {"the action", {"", "article-edit", "", ""}, true},
        {"another action", {"", "article-delete", "", ""}, false},
        {"a prefix of the action is not the action", {"", "article", "", ""}, false},
        {"its own day as first and last", {"", "", "2026-12-13", "2026-12-13"}, true},
        {"from the next day", {"", "", "2026-12-14", ""}, false},
        {"up to the day before", {"", "", "", "2026-12-12"}, false},
        {"all parts met", {"milk", "article-edit", "2026-12-01", ""}, true},
        {"one part not met", {"milk", "zero", "", ""}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.filter.Matches(edit), c.shown) << c.what;
}

} // namespace
