/*
 * Drives the article-sale dialogue of one register against an article table that ArticleFixture
 * writes. OnlineRegister passes each message through refusal, booking, confirmation, held keys and
 * token handling, and collects every reply and output line. The parameterised cases then compare
 * those replies, the SOLD_QTY the table holds afterwards and the sale's final quantity. Further
 * tests cover the code page of descriptions, working with no table at all, and the helpers
 * ClearsOrVoids, SplitToken, DepartmentKey and QuoteDescription, each checked on its own.
 */
#include "sale/SaleDialogue.h"
#include "ArticleFixture.h"
#include "IdentityTable.h"
#include "articles/ArticleSales.h"
#include "sale/DepartmentKeys.h"
#include "sale/QuoteDescription.h"

namespace {

// The index comment on each row is the record number that the cases name in soldQty. Major 2 sells
// on key "Q", 12 on "FS" and 9 on "FP", and a major above 16 goes out as a register PLU. BOTTLE's
// link to DEPOSIT makes a sale of it start a chain.
std::vector<Article> Shop() {
    return {
        {.code = "12345", .name = "MILK", .price = "150", .major = "2"},                  // 0
        {.code = "4001", .name = "EGGS", .price = "150", .major = "25", .majorPlu = "T"}, // 1
        {.code = "4002",
         .name = "EGGS",
         .price = "150",
         .major = "25",
         .majorPlu = "T",
         .internal = "T"},                                                       // 2
        {.code = "4003", .name = "SOAP", .price = "150", .major = "12"},         // 3
        {.code = "80000", .name = "BOTTLE", .price = "100", .link = "80001"},    // 4
        {.code = "80001", .name = "DEPOSIT", .price = "25", .major = "9"},       // 5
        {.code = "2123456000000", .name = "HAM", .price = "1000", .major = "3"}, // 6
        {.code = "4004", .name = "   ", .price = "5", .major = "20"},            // 7
    };
}

// A description as the register gets it: with a table that maps printable
// ASCII to itself, the same bytes.
std::string Q(const std::string& name) {
    return "\"" + name + "\"";
}

// One register on line, driven as the engine drives the dialogue: a pending
// sale is booked when the register's next message arrives; its lone CR (or
// its next keys) shows it carried out what it was told; on a lone CR with
// nothing else to send a chain goes on with the linked article, or keys held
// behind it follow; "G" refuses.
class OnlineRegister {
  public:
    // Register number 2 is passed both when booking a sale and when refusing one.
    explicit OnlineRegister(ArticleTable& table) : table_(table) {
        services_.table = &table_;
        services_.characters = &characters_;
        services_.ecr = 2;
    }

    void Message(const std::string& text) {
        // A refusal cancels the pending sale and sends nothing back.
        if (text == "G") {
            Check(RefuseArticleSales(&table_, sale, services_.ecr));
            return;
        }
        // This is read before Book, so that the later KeysDue call knows whether this very message
        // booked a sale.
        const bool booking = sale.salePending;
        if (booking) Book();
        ConfirmArticleSales(sale);
        if (text.empty()) {
            // A reply already queued, such as the next article of a chain, goes out before any
            // held keys run.
            if (!sale.outMsg.empty()) return Flush();
            Dispatch(KeysDue(sale, !booking));
            return;
        }
        // If HoldKeys takes the text, KeysDue decides what runs now. Otherwise the text is handled
        // as it came.
        Dispatch(HoldKeys(sale, text) ? KeysDue(sale, true) : text);
    }

    SaleContext sale;
    std::vector<std::string> replies;
    std::vector<std::string> shown; // the "Output" line of each reply

  private:
    void Check(const SaleOutcome& outcome) {
        // Fails the test and prints the error's description.
        ASSERT_FALSE(outcome.Error) << outcome.Error->Describe();
    }
    // Books the sale at its current quantity, so a keyed "3*" books 3.
    void Book() { Check(RecordArticleSale(&table_, sale, services_.ecr, sale.quantity)); }
    void Dispatch(std::optional<std::string> keys) {
        // Feeds each key string through SplitToken and HandleTokens. The loop sends the first step
        // that produces a reply and stops there; otherwise it asks KeysDue for more keys until
        // none are left.
        for (; keys; keys = KeysDue(sale, true)) {
            sale.inText = *keys;
            SplitToken(sale);
            const SaleStep step = HandleTokens(sale, services_);
            // Any booking done while handling tokens must not fail.
            ASSERT_FALSE(step.booked.Error);
            if (step.send) return Flush();
        }
    }
    void Flush() {
        replies.push_back(sale.outMsg);
        shown.push_back(sale.outputText);
        sale.outMsg.clear();
        sale.outputText.clear();
        // Clearing the buffers matters because a non-empty outMsg is read on the next lone CR as a
        // reply still waiting to be sent.
        sale.tokenTail.clear();
    }

    ArticleTable& table_;
    CharacterTable characters_ = IdentityTable();
    SaleServices services_;
};

struct DialogueCase {
    const char* what;
    std::vector<std::string> messages;
    std::vector<std::string> replies;
    // Rows are numbered from 0 and the text is SOLD_QTY with three decimals. A case that ends
    // without a lone CR leaves its last sale unbooked.
    std::vector<std::pair<uint32_t, const char*>> soldQty; // row, SOLD_QTY after
    // The sale's quantity after the last message: for example -1 once 'L' has taken back a chain.
    double quantity;
};

// In the first case, "12345I" sends MILK at price 150 on key Q for major 2 and leaves the sale
// pending. The lone CR then books it, which makes SOLD_QTY 1.000.
const DialogueCase DialogueCases[] = {
    {"a department article", {"12345I", ""}, {"K" + Q("MILK") + "150Q"}, {{0, "1.000"}}, 1},
    {"a keyed quantity", {"3*12345I", ""}, {"K" + Q("MILK") + "3*150Q"}, {{0, "3.000"}}, 3},
    {"a fractional quantity",
     {"1.5*12345I", ""},
     {"K" + Q("MILK") + "1.5*150Q"},
     {{0, "1.500"}},
     1.5},
    {"a return", {"-12345I", ""}, {"K" + Q("MILK") + "-150Q"}, {{0, "-1.000"}}, -1},
    {"the register's own PLU", {"120I", ""}, {}, {{0, "0.000"}}, 1},
    {"a register PLU with a price", {"4001I"}, {"K" + Q("EGGS") + "150L25I"}, {}, 1},
    {"a register PLU at its own price", {"4002I"}, {"K" + Q("EGGS") + "25I"}, {}, 1},
    {"department 12", {"4003I"}, {"K" + Q("SOAP") + "150FS"}, {}, 1},
    {"MAJOR above 16 is a register PLU", {"4004I"}, {"K5L20I"}, {}, 1},
    {"a scanned code", {"\"12345\"", ""}, {"K" + Q("MILK") + "150Q"}, {{0, "1.000"}}, 1},
    {"an in-store code",
     {"2123456012345I", ""},
     {"K" + Q("HAM") + "01234R"},
     {{6, "1.234"}},
     1.234},
    {"digits wait for the rest of the code", {"123", "45I"}, {"K" + Q("MILK") + "150Q"}, {}, 1},
    {"a code not in the table", {"99999I", ""}, {"K99999I"}, {{0, "0.000"}}, 1},
    {"a code with no digit 1 to 9", {"000I", ""}, {}, {{0, "0.000"}}, 1},
    {"a scan with no digit 1 to 9 is cleared", {"\"0000\"", ""}, {"K"}, {{0, "0.000"}}, 1},
    {"a failed look-up books nothing",
     {"12345I", "", "99999I", "", "x"},
     {"K" + Q("MILK") + "150Q", "K99999I"},
     {{0, "1.000"}},
     1},
    {"'K' clears a keyed quantity",
     {"3*", "K", "12345I", ""},
     {"K" + Q("MILK") + "150Q"},
     {{0, "1.000"}},
     1},
    {"'I' alone sells one more",
     {"12345I", "", "I", ""},
     {"K" + Q("MILK") + "150Q", "Q"},
     {{0, "2.000"}},
     1},
    {"'I' alone repeats department 12 on its own key",
     {"4003I", "", "I"},
     {"K" + Q("SOAP") + "150FS", "FS"},
     {{3, "2.000"}},
     1},
    {"'L' voids the last item",
     {"12345I", "", "L", ""},
     {"K" + Q("MILK") + "150Q"},
     {{0, "0.000"}},
     1},
    {"a chain sells the linked article",
     {"80000I", "", "", ""},
     {"K" + Q("BOTTLE") + "100P", "K" + Q("DEPOSIT") + "25FP"},
     {{4, "1.000"}, {5, "1.000"}},
     1},
    {"'L' takes a whole chain back",
     {"80000I", "", "", "", "L", "", "", "", "", ""},
     {"K" + Q("BOTTLE") + "100P", "K" + Q("DEPOSIT") + "25FP", "K", "K" + Q("BOTTLE") + "-100P",
      "K" + Q("DEPOSIT") + "-25FP", "K"},
     {{4, "0.000"}, {5, "0.000"}},
     -1},
    {"'I' alone sells a whole chain again",
     {"80000I", "", "", "", "I", "", "", "", ""},
     {"K" + Q("BOTTLE") + "100P", "K" + Q("DEPOSIT") + "25FP", "K", "K" + Q("BOTTLE") + "1*100P",
      "K" + Q("DEPOSIT") + "1*25FP"},
     {{4, "2.000"}, {5, "2.000"}},
     1},
    {"keys before the linked article wait for it",
     {"80000I", "", "12345I", "", "", "L", ""},
     {"K" + Q("BOTTLE") + "100P", "K" + Q("DEPOSIT") + "25FP", "K" + Q("MILK") + "150Q"},
     {{0, "0.000"}, {4, "1.000"}, {5, "1.000"}},
     1},
    {"held digits and quantity join the code after them",
     {"80000I", "", "2*", "123", "45I", "", ""},
     {"K" + Q("BOTTLE") + "100P", "K" + Q("DEPOSIT") + "25FP", "K" + Q("MILK") + "2*150Q"},
     {{0, "2.000"}, {4, "1.000"}, {5, "1.000"}},
     2},
    {"'K' drops held keys and the link",
     {"80000I", "", "12345I", "K", "", ""},
     {"K" + Q("BOTTLE") + "100P", "K" + Q("DEPOSIT") + "25FP"},
     {{0, "0.000"}, {4, "1.000"}, {5, "1.000"}},
     1},
    {"'G' drops held keys and the linked article",
     {"80000I", "", "12345I", "G", "", ""},
     {"K" + Q("BOTTLE") + "100P", "K" + Q("DEPOSIT") + "25FP"},
     {{0, "0.000"}, {4, "1.000"}, {5, "0.000"}},
     1},
};

// ArticleFixture supplies WriteTable and Open. The parameter supplies the case.
class Dialogue : public ArticleFixture, public ::testing::WithParamInterface<DialogueCase> {};

TEST_P(Dialogue, RepliesAndBooks) {
    const DialogueCase& c = GetParam();
    WriteTable(Shop());
    // Open yields an empty pointer when the table cannot be opened, and the assertion stops the
    // test there.
    auto table = Open();
    ASSERT_TRUE(table);
    OnlineRegister ecr(*table);
    for (const std::string& message : c.messages)
        ecr.Message(message);
    EXPECT_EQ(ecr.replies, c.replies);
    for (const auto& [record, soldQty] : c.soldQty)
        EXPECT_EQ(table->Figures(record).SoldQty, soldQty) << "record " << record + 1;
    EXPECT_DOUBLE_EQ(ecr.sale.quantity.Value(), c.quantity);
}

// Runs RepliesAndBooks once for each entry of DialogueCases.
INSTANTIATE_TEST_SUITE_P(Keys, Dialogue, ::testing::ValuesIn(DialogueCases));

TEST_F(ArticleFixture, TheOutputLineShowsTheDescriptionUnconverted) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    OnlineRegister ecr(*table);
    ecr.Message("3*12345I");
    // This second message first books the pending 3 MILK, then replies. shown then holds the
    // output line of both replies.
    ecr.Message("4004I");
    EXPECT_EQ(ecr.shown, (std::vector<std::string>{"K\"MILK\"3*150Q", "K5L20I"}));
}

// A table in code page 850 holds É as byte 0x90; the character table is
// indexed by the station's characters, where É is 0xC9 (Windows-1252). Here
// the register prints É as a plain E (code 38, byte 69) and has nothing for
// the station's 0x90.
TEST_F(ArticleFixture, TheDescriptionIsTakenFromTheTablesCodePage) {
    TableShape shape;
    shape.codePage = 0x02;
    WriteTable({{.code = "12345", .name = "CAF\x90", .price = "150", .major = "2"}}, shape);
    auto table = Open();
    ASSERT_TRUE(table);
    // Starting from the identity lines means only the entry for É differs.
    std::vector<std::string> text = IdentityTableLines();
    text[0xC9] = "38";
    std::vector<std::string_view> lines(text.begin(), text.end());
    const CharacterTable characters = CharacterTable::FromLines(lines);
    SaleContext sale;
    sale.inText = "12345I";
    SplitToken(sale);
    // The services are built in place: the table, the characters and register 1.
    ASSERT_TRUE(HandleTokens(sale, {table.get(), &characters, 1}).send);
    EXPECT_EQ(sale.outMsg, "K\"CAFE\"150Q");
}

TEST(SaleDialogue, WithoutATableEveryCodeIsTheRegistersOwn) {
    SaleContext sale;
    const CharacterTable characters = IdentityTable();
    sale.inText = "12345I";
    SplitToken(sale);
    // With no table, the code is sent to the register as typed.
    const SaleStep step = HandleTokens(sale, {nullptr, &characters, 1});
    EXPECT_TRUE(step.send);
    EXPECT_EQ(sale.outMsg, "K12345I");
    // Nothing is pending, so the next message books nothing.
    EXPECT_FALSE(sale.salePending);
}

TEST(ClearsOrVoids, AClearOrAVoidButNotACodeOrAPriceEntry) {
    // A K or L inside a quoted scan does not count, nor does one after an unclosed quote.
    const std::pair<const char*, bool> cases[] = {
        {"K", true},          {"L", true},          {"12345IL", true},   {"3*K", true},
        {"12345I", false},    {"\"12345\"", false}, {"3*12345I", false}, {"-", false},
        {"I", false},         {"123", false},       {"X", false},        {"150L", false},
        {"\"12K4L\"", false}, {"\"12L", false},
    };
    for (const auto& [keys, clears] : cases)
        EXPECT_EQ(ClearsOrVoids(keys), clears) << keys;
}

TEST(SplitToken, TakesUpToTheFirstNonDigit) {
    struct Case {
        const char* pending;
        const char* in;
        const char* token;
        std::size_t length;
        const char* pendingAfter;
    } cases[] = {
        {"", "12345I", "12345I", 6, ""}, {"", "K", "K", 1, ""},         {"", "3*12I", "3*", 2, ""},
        {"", "1234", "", 0, "1234"},     {"12", "34I", "1234I", 5, ""}, {"", "", "", 0, ""},
    };
    for (const Case& c : cases) {
        SaleContext sale;
        sale.pendingDigits = c.pending;
        sale.inText = c.in;
        EXPECT_EQ(SplitToken(sale), c.length) << c.in;
        EXPECT_EQ(sale.token, c.token) << c.in;
        EXPECT_EQ(sale.pendingDigits, c.pendingAfter) << c.in;
    }
}

TEST(DepartmentKey, LettersPToWThenWithF) {
    // Departments 1 to 8 map to the letters P to W, and 9 to 16 to "F" followed by those same
    // letters. Department 0 and department 17 get no key.
    const std::pair<int, const char*> cases[] = {{1, "P"},   {2, "Q"},   {8, "W"}, {9, "FP"},
                                                 {12, "FS"}, {16, "FW"}, {0, ""},  {17, ""}};
    for (const auto& [department, key] : cases)
        EXPECT_EQ(DepartmentKey(department), key) << department;
}

// "ecrprog.chr" lines for a register whose letters are the station's lower
// case ones: line c of an upper-case letter holds c + 1, so its register
// byte is c + 32. The double quote is the register's own (3, byte 34), 'Q'
// has no code, and the rest is printable ASCII as itself.
CharacterTable LowerCaseRegister() {
    std::vector<std::string> text = IdentityTableLines();
    for (int c = 'A'; c <= 'Z'; ++c)
        text[static_cast<std::size_t>(c)] = std::to_string(c + 1);
    // "00" marks a character that has no code on the register.
    text['Q'] = "00";
    std::vector<std::string_view> lines(text.begin(), text.end());
    return CharacterTable::FromLines(lines);
}

TEST(QuoteDescription, ElevenCharactersAsTheRegistersBytes) {
    const CharacterTable characters = LowerCaseRegister();
    // The text is cut to 11 characters before the quotes and trailing blanks are dropped. A quote
    // or an uncoded character becomes a blank. Text that is left all blank, including "QQQ", gives
    // an empty result with no quotes.
    const std::pair<const char*, const char*> cases[] = {
        {"MILK", "\"milk\""},
        {"A LONG DESCRIPTION", "\"a long desc\""},
        {"CAKE                ", "\"cake\""},
        {"12\" PIZZA", "\"12  pizza\""}, // the quote would end the text
        {"SQUASH", "\"s uash\""},        // no code: the register's blank
        {"QQQ", ""},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& [text, quoted] : cases)
        EXPECT_EQ(QuoteDescription(text, characters), quoted) << text;
}
} // namespace
