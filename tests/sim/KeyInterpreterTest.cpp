// The register's reading of the station's key records, without a line: the
// cut into lines is the station's, so each case feeds the records line by
// line as the station's queue would send them.

#include "sim/KeyInterpreter.h"
#include "sim/AckExpectation.h"

#include "KeyedText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using vemo::sim::AckExpectation;
using vemo::sim::KeyInterpreter;
using vemo::sim::LineAnswer;
using vemo::sim::RegisterMemory;
using Kind = LineAnswer::Kind;

namespace {

// Twenty PLUs and eight departments, with every PLU described as OLD so that a case can see which
// ones a record left alone.
RegisterMemory smallRegister() {
    RegisterMemory memory;
    memory.model.pluCount = 20;
    memory.model.departmentCount = 8;
    memory.resizeToModel();
    for (auto& plu : memory.plus)
        plu.description = "OLD";
    return memory;
}

// One scenario: prepare edits the memory before the interpreter is made, each line gets exactly
// one answer in order, and check reads the memory afterwards.
struct Case {
    const char* name;
    std::function<void(RegisterMemory&)> prepare;
    std::vector<std::string> lines;
    std::vector<Kind> answers;
    std::function<void(const RegisterMemory&)> check;
};

std::vector<Case> cases() {
    // Each case is played on its own fresh register. The split description cuts the 22 keyed
    // digits of CHOCOLATE B after 16. A request framed by 0x0C with 0= before its number is
    // answered with a dump, while 0x0A requests with a wrong code or the number 999 are refused.
    return {
        {"sections without an end give way to the next header",
         [](RegisterMemory&) {},
         {"630=", "3=", "609=", keyed("ANNA") + "=", keyed("BEN") + "=", keyed("CARLA") + "=",
          "601=", keyed("DAIRY") + "=", "X"},
         {Kind::Ready, Kind::Ready, Kind::Ready, Kind::Ready, Kind::Ready, Kind::Ready, Kind::Ready,
          Kind::Ready, Kind::Ready},
         [](const RegisterMemory& m) {
             // No X ends 630 or 609: each new header number closes the section before it. So 3
             // still becomes the cashier count, CARLA the third cashier and DAIRY the first
             // department.
             EXPECT_EQ(m.options.enabledCashiers, 3);
             EXPECT_EQ(m.cashiers[2].name, "CARLA");
             EXPECT_EQ(m.departments[0].description, "DAIRY");
         }},
        {"gap lines leave PLUs as they are and XK is answered with E",
         [](RegisterMemory&) {},
         {"611=", "3=", keyed("TEA") + "=", "=", "=", keyed("COCOA") + "=", "XK"},
         {Kind::Ready, Kind::Ready, Kind::Ready, Kind::Ready, Kind::Ready, Kind::Ready,
          Kind::Entered},
         [](const RegisterMemory& m) {
             // 611 starts at PLU 3, and each bare enter steps past one PLU unchanged. So TEA lands
             // in PLU 3, PLUs 4 and 5 stay OLD, and COCOA lands in PLU 6.
             EXPECT_EQ(m.plus[2].description, "TEA");
             EXPECT_EQ(m.plus[3].description, "OLD");
             EXPECT_EQ(m.plus[4].description, "OLD");
             EXPECT_EQ(m.plus[5].description, "COCOA");
         }},
        {"a description longer than a line is joined across lines",
         [](RegisterMemory&) {},
         {"611=7=", keyed("CHOCOLATE B").substr(0, 16), keyed("CHOCOLATE B").substr(16) + "=XK"},
         {Kind::Ready, Kind::Ready, Kind::Entered},
         [](const RegisterMemory& m) { EXPECT_EQ(m.plus[6].description, "CHOCOLATE B"); }},
        {"a bar code is confirmed with a second enter",
         [](RegisterMemory&) {},
         {"617=", "1=", "8001234567895==", "=", "42==", "XK"},
         {Kind::Ready, Kind::Ready, Kind::Ready, Kind::Ready, Kind::Ready, Kind::Entered},
         [](const RegisterMemory& m) {
             // A code is stored on its second enter. The lone enter between codes moves on without
             // storing one, which leaves PLU 2 empty.
             EXPECT_EQ(m.plus[0].barCode, "8001234567895");
             EXPECT_EQ(m.plus[1].barCode, "");
             EXPECT_EQ(m.plus[2].barCode, "42");
         }},
        {"a fiscal register takes lines 1 to 4 with the service code and 605 from line 5",
         [](RegisterMemory& m) { m.options.fiscal = true; },
         {"802=", "73184=", keyed("ONE") + "=", keyed("TWO") + "=", keyed("THREE") + "=",
          keyed("FOUR") + "=", "=", "605=", keyed("FIVE") + "=", "X"},
         {Kind::Ready, Kind::Ready, Kind::Ready, Kind::Ready, Kind::Ready, Kind::Ready, Kind::Ready,
          Kind::Ready, Kind::Ready, Kind::Ready},
         [](const RegisterMemory& m) {
             EXPECT_EQ(m.headerLines[0], "ONE");
             EXPECT_EQ(m.headerLines[3], "FOUR");
             EXPECT_EQ(m.headerLines[4], "FIVE");
         }},
        {"the fiscal header needs the service code",
         [](RegisterMemory& m) { m.options.fiscal = true; },
         {"802=", "11111="},
         {Kind::Ready, Kind::Refused},
         [](const RegisterMemory& m) { EXPECT_EQ(m.headerLines[0], ""); }},
        {"the question to sign on leaves a section the register was cut off in",
         [](RegisterMemory& m) { m.departments[1].price = 77; },
         {"602=", "250=", "D113=="},
         {Kind::Ready, Kind::Ready, Kind::Identify},
         [](const RegisterMemory& m) {
             // D113== arrives in the middle of the 602 section: department 1 has its 250, and
             // department 2 keeps the 77 set in prepare.
             EXPECT_EQ(m.departments[0].price, 250u);
             EXPECT_EQ(m.departments[1].price, 77u);
         }},
        {"a register with a password refuses a section with another",
         [](RegisterMemory& m) { m.password = "1234"; },
         {"602=9999=", "602=1234=", "250=", "X"},
         {Kind::Refused, Kind::Ready, Kind::Ready, Kind::Ready},
         [](const RegisterMemory& m) { EXPECT_EQ(m.departments[0].price, 250u); }},
        {"opening and closing lines check the password",
         [](RegisterMemory& m) { m.password = "77"; },
         {"627=77=0=K", "627=1=K", "627=78=1=K"},
         {Kind::Entered, Kind::Refused, Kind::Refused},
         [](const RegisterMemory&) {}},
        {"zeroing with a wrong password is refused",
         [](RegisterMemory& m) {
             // With password 5, the record carrying 6 is refused and the 700 stays; the record
             // carrying 5 zeroes it.
             m.password = "5";
             m.departments[0].soldAmount = 700;
         },
         {"K502=6=K", "K502=5=K"},
         {Kind::Refused, Kind::Entered},
         [](const RegisterMemory& m) { EXPECT_EQ(m.departments[0].soldAmount, 0); }},
        {"requests with a wrong service code or an unknown number are refused",
         [](RegisterMemory&) {},
         {"\x0A"
          "920=11111=",
          "\x0A"
          "999=73184=",
          "\x0C"
          "0=921=73184="},
         {Kind::Refused, Kind::Refused, Kind::Dump},
         [](const RegisterMemory&) {}},
        {"the void key takes back nothing of a receipt already paid",
         [](RegisterMemory&) {},
         {"150Q", "X", "L"},
         {Kind::Ready, Kind::Ready, Kind::Ready},
         [](const RegisterMemory& m) {
             // 150Q books 150 into department 2. X pays, so the L afterwards finds nothing to take
             // back.
             EXPECT_EQ(m.departments[1].soldAmount, 150);
             EXPECT_EQ(m.totals.voidCount, 0);
         }},
        // The abort record also reaches a register that was only being
        // read: its total key must not pay the receipt open there.
        {"the abort record leaves an open receipt open",
         [](RegisterMemory&) {},
         {"150Q", "=KXK", "L"},
         {Kind::Ready, Kind::Entered, Kind::Ready},
         [](const RegisterMemory& m) {
             // =KXK leaves the receipt open, so the L afterwards still finds the 150 item and
             // voids it: one void and no cash payment.
             EXPECT_EQ(m.departments[1].soldAmount, 0);
             EXPECT_EQ(m.totals.cashCount, 0);
             EXPECT_EQ(m.totals.voidCount, 1);
         }},
        // The station ends every section with the total key, also one that
        // took its last value and closed: that key is the section's end, not
        // the payment of a receipt open when the programming came.
        {"the total key after a full section leaves an open receipt open",
         [](RegisterMemory&) {},
         {"150Q", "630=", "3=", "X", "L"},
         {Kind::Ready, Kind::Ready, Kind::Ready, Kind::Ready, Kind::Ready},
         [](const RegisterMemory& m) {
             // The X that ends the 630 section is not a payment, so the item stays open for the L
             // to void, as after the abort record.
             EXPECT_EQ(m.options.enabledCashiers, 3);
             EXPECT_EQ(m.departments[1].soldAmount, 0);
             EXPECT_EQ(m.totals.cashCount, 0);
             EXPECT_EQ(m.totals.voidCount, 1);
         }},
        {"the total key after the abort record pays",
         [](RegisterMemory&) {},
         {"150Q", "=KXK", "X", "L"},
         {Kind::Ready, Kind::Entered, Kind::Ready, Kind::Ready},
         [](const RegisterMemory& m) {
             // Here the X follows the abort record and pays, which leaves the L nothing to void.
             EXPECT_EQ(m.totals.cashCount, 1);
             EXPECT_EQ(m.totals.voidCount, 0);
         }},
        {"the request to identify itself does not keep the total key from paying",
         [](RegisterMemory&) {},
         {"150Q", "D113==", "X"},
         {Kind::Ready, Kind::Identify, Kind::Ready},
         [](const RegisterMemory& m) { EXPECT_EQ(m.totals.cashCount, 1); }},
        {"a zero command does not keep the total key from paying",
         [](RegisterMemory&) {},
         {"K502=K", "150Q", "X"},
         {Kind::Entered, Kind::Ready, Kind::Ready},
         [](const RegisterMemory& m) { EXPECT_EQ(m.totals.cashCount, 1); }},
        // A PLU it does not hold: it sells nothing and says so, rather than
        // leave its void key on the item before without the station knowing.
        {"a PLU the register does not hold is refused",
         [](RegisterMemory& m) {
             // Every PLU is emptied, so PLU 7 is unknown. K7I adds no item, and the L voids the
             // 150 instead.
             for (auto& plu : m.plus)
                 plu = {};
         },
         {"150Q", "K7I", "L"},
         {Kind::Ready, Kind::Refused, Kind::Ready},
         [](const RegisterMemory& m) { EXPECT_EQ(m.departments[1].soldAmount, 0); }},
        {"a department the register does not have is refused",
         [](RegisterMemory&) {},
         {"150Q", "K\"DEPOSIT\"25FP", "L"},
         {Kind::Ready, Kind::Refused, Kind::Ready},
         [](const RegisterMemory& m) {
             // As with the unknown PLU, the refused department adds no item, and the L takes back
             // the 150.
             EXPECT_EQ(m.departments[1].soldAmount, 0) << "the void took back the item before";
             EXPECT_EQ(m.totals.voidCount, 1);
         }},
        {"a negative VAT rate and the abort record",
         [](RegisterMemory&) {},
         {"607=", "-5=", "=KXK"},
         {Kind::Ready, Kind::Ready, Kind::Entered},
         [](const RegisterMemory& m) { EXPECT_EQ(m.options.vatRates[0], -5); }},
    };
}

} // namespace

// The checks read memory itself, which the interpreter changes in place. The answers must line up
// with the lines one for one.
TEST(KeyInterpreter, AppliesTheStationsRecords) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        RegisterMemory memory = smallRegister();
        c.prepare(memory);
        KeyInterpreter keys(memory);
        ASSERT_EQ(c.lines.size(), c.answers.size());
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(keys.takeLine(c.lines[i]).kind, c.answers[i])
                << "line " << i << ": " << c.lines[i];
        c.check(memory);
    }
}

TEST(AckExpectation, FollowsTheStationsAcknowledgementRules) {
    struct Row {
        std::string line;
        std::vector<std::pair<std::string, bool>> steps;
    };
    const std::vector<Row> rows = {
        {"123ABC", {{"123", false}, {"ABC", true}}},
        {"123", {{"123", false}}},
        {"12!", {{"", false}}},
        {"\"ABC\"", {{"ABCI", false}}},
        {"E", {{"", false}}},
        {"!SHOP 05-0B", {{"", false}}},
        {"K", {{"K", false}}},
        {"3*12345I", {{"3", false}, {"*12345I", true}}},
        {"TOTAL#", {{"", false}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        auto steps = AckExpectation::forTextLine(row.line);
        ASSERT_EQ(steps.size(), row.steps.size());
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].text, row.steps[i].first);
            EXPECT_EQ(steps[i].pullFirst, row.steps[i].second);
        }
    }
}

// A description between quotes comes as the register's own bytes: it prints
// them as they are, the first 11 of them, and a blank for a byte it has no
// character for.
TEST(KeyInterpreter, PrintsAQuotedDescriptionAsItsOwnBytes) {
    // Quoted digits such as 46424544 print as those digits, not as keyed pairs. The field is 12
    // wide, so ABCDEFGHIJKL keeps 11 letters and a blank, and the bytes 0x1F and 0xC8 print as
    // blanks.
    const std::pair<std::string, std::string> cases[] = {
        {"MILK", "MILK        "},
        {"46424544", "46424544    "},
        {"ABCDEFGHIJKL", "ABCDEFGHIJK "},
        {"A\x1F"
         "B\xC8"
         "C",
         "A B C       "},
    };
    for (const auto& [description, printed] : cases) {
        RegisterMemory memory = smallRegister();
        KeyInterpreter keys(memory);
        const auto lines = keys.takeLine("K\"" + description + "\"150Q").receiptLines;
        ASSERT_EQ(lines.size(), 1u) << description;
        EXPECT_EQ(lines[0].substr(0, 12), printed) << description;
    }
}
