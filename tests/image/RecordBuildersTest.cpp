/*
 * Checks the text records sent to the register: the opening and data requests, the list of PLU
 * requests, the programming lines and the control records. Expected strings are written out in
 * full, so any change to a separator, terminator or leading control byte fails here.
 */
#include "IdentityTable.h"
#include "image/ControlRecords.h"
#include "image/ProgrammingLines.h"
#include "image/RequestRecords.h"

#include <gtest/gtest.h>

namespace {

TEST(RequestRecords, OpeningAndRequests) {
    EXPECT_EQ(OpeningRecord(), std::string("\x05") + "204==");
    const std::pair<RequestCode, const char*> cases[] = {
        {RequestCode::Plu1To500, "927"},     {RequestCode::Plu3001To3500, "948"},
        {RequestCode::Departments, "920"},   {RequestCode::Cashiers, "921"},
        {RequestCode::VatAndOptions, "924"}, {RequestCode::SalesMemoryCheck, "931"},
        {RequestCode::Tenders, "945"},       {RequestCode::ModelData, "926"},
    };
    // Each request is byte 0x0A, the three-digit code, and the same fixed trailer. The cashier
    // report below starts with 0x0C instead.
    for (const auto& [code, digits] : cases)
        EXPECT_EQ(RequestRecord(code), std::string("\x0A") + digits + "=73184=");
    EXPECT_EQ(CashierReportRequest(), std::string("\x0C") + "0=921=73184=");
}

TEST(RequestRecords, PluRequestsCoverThePluCount) {
    // Counts up to 1500 need three requests. Each further started block of 500 adds one request:
    // 1501 needs four, 2001 five and 3001 seven.
    const std::pair<int, std::size_t> cases[] = {{1000, 3}, {1500, 3}, {1501, 4}, {2000, 4},
                                                 {2001, 5}, {3000, 6}, {3001, 7}, {3500, 7}};
    for (const auto& [count, requests] : cases)
        EXPECT_EQ(PluRequestCodes(count).size(), requests) << count;
    EXPECT_EQ(PluRequestCodes(3500).back(), RequestCode::Plu3001To3500);
    EXPECT_EQ(PluRequestCodes(1501).back(), RequestCode::Plu1501To2000);
}

// The password already ends in '=' and goes in unchanged. An empty password adds nothing at all,
// not even a separator.
TEST(ProgrammingLines, PasswordGoesInAsHeld) {
    EXPECT_EQ(SectionHeader(SectionCode::DepartmentDescriptions, ""), "601=");
    EXPECT_EQ(SectionHeader(SectionCode::DepartmentDescriptions, "1234="), "601=1234=");
    EXPECT_EQ(OpeningLine(""), "627=0=K");
    EXPECT_EQ(OpeningLine("1234="), "627=1234=0=K");
    EXPECT_EQ(ClosingLine("1234="), "627=1234=1=K");
    EXPECT_EQ(SingleItemHeader(SectionCode::PluDescriptions, "9=", 17), "611=9=17=");
}

TEST(ProgrammingLines, ValueForms) {
    EXPECT_EQ(StartLine(3), "3=");
    EXPECT_EQ(ValueLine(-150), "-150=");
    EXPECT_EQ(ValueLine(0), "0=");
    EXPECT_EQ(GapLine(), "=");
    EXPECT_EQ(SectionEnd('X', false), "X");
    EXPECT_EQ(SectionEnd('m', true), "mK");
    EXPECT_EQ(SingleItemValueLine("250", 'X'), "250=XK");
    EXPECT_EQ(BarCodeValueLine("00042"), "00042=");
}

// The identity table maps 'A' (65) to 34 and 'B' to 35, two digits per character. "ABC" with width
// 2 is cut to "AB", and short text is not padded to its width.
TEST(ProgrammingLines, TextIsEncodedAndCutButNotPadded) {
    const CharacterTable table = IdentityTable();
    EXPECT_EQ(TextValueLine("AB", 24, table), "3435=");
    EXPECT_EQ(TextValueLine("ABC", 2, table), "3435=");
    EXPECT_EQ(TextValueLine("", 24, table), "=");
}

TEST(ControlRecords, BrokenMessageAndAbort) {
    // Both control records are fixed strings; the abort record only changes its section letter.
    EXPECT_EQ(BrokenMessageRecord(), "D113==");
    EXPECT_EQ(AbortRecord('X'), "=KXK");
    EXPECT_EQ(AbortRecord('m'), "=KmK");
}

} // namespace
