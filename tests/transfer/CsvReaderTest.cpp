/*
 * Exercises ReadCsv and DetectDecimalMark. ReadCsv returns either a CsvDocument or a FileError.
 * The document holds the header, records that each carry the line they begin on, the detected
 * separator and whether the text is UTF-8. The error names the file, the line and a message. Each
 * case feeds literal text and checks either the document's fields or a fragment of the error's
 * message, so the expected fragments tie these tests to the reader's exact wording.
 */
#include "transfer/CsvReader.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

// Unwraps ReadCsv's result. On a FileError it records a non-fatal failure carrying the error's
// description and returns an empty CsvDocument, so the calling test reports the failure and
// carries on.
CsvDocument Read(const std::string& text) {
    auto read = ReadCsv(text, "in.csv");
    if (auto* error = std::get_if<FileError>(&read)) {
        ADD_FAILURE() << error->Describe();
        return {};
    }
    // Taking the alternative from an rvalue variant moves the records out instead of copying them.
    return std::get<CsvDocument>(std::move(read));
}

TEST(CsvReader, QuotedFieldsKeepSeparatorsQuotesAndLineEnds) {
    const CsvDocument csv =
        Read("BAR_CODE,NAME\r\n1,\"A, \"\"B\"\"\"\r\n\r\n2,\"two\nlines\"\n3,plain");
    ASSERT_EQ(csv.Header, (std::vector<std::string>{"BAR_CODE", "NAME"}));
    ASSERT_EQ(csv.Records.size(), 3u);
    EXPECT_EQ(csv.Records[0].Fields[1], "A, \"B\"");
    EXPECT_EQ(csv.Records[1].Fields[1], "two\nlines");
    // A record names the line it begins on; the blank line counts.
    EXPECT_EQ(csv.Records[1].Line, 4);
    EXPECT_EQ(csv.Records[2].Line, 6);
    EXPECT_EQ(csv.Records[2].Fields[1], "plain");
}

// A semicolon header wins even though a field holds a comma. A semicolon inside a comma file's
// data row does not change the separator. Bytes before the header are not part of the first column
// name. A byte that is not valid UTF-8 clears Utf8.
TEST(CsvReader, SeparatorAndEncodingAreTakenFromTheFile) {
    struct Case {
        std::string text;
        char separator;
        bool utf8;
    } cases[] = {
        {"BAR_CODE;NAME;PRICE\n1;A,B;3\n", ';', true},
        {"BAR_CODE,NAME\n1;2,A\n", ',', true},
        {"\xEF\xBB\xBF"
         "BAR_CODE,NAME\n1,Caf\xC3\xA9\n",
         ',', true},
        {"BAR_CODE,NAME\n1,Caf\x82\n", ',', false}, // IBM850's é
    };
    for (const Case& c : cases) {
        const CsvDocument csv = Read(c.text);
        // Streaming the input names the failing case in the test output.
        EXPECT_EQ(csv.Separator, c.separator) << c.text;
        EXPECT_EQ(csv.Utf8, c.utf8) << c.text;
        EXPECT_EQ(csv.Header.front(), "BAR_CODE") << c.text;
    }
}

TEST(CsvReader, RefusesWhatIsNoArticleListNamingTheLine) {
    // Limits are lowered so short inputs reach them: 64 bytes per line and 8 columns.
    CsvLimits small;
    small.MostLineBytes = 64;
    // Twenty commas make 21 fields, more than 8.
    small.MostColumns = 8;
    struct Case {
        std::string text;
        int line;
        std::string words;
    } cases[] = {
        {"", 1, "empty"},
        {"\r\n\n", 1, "empty"},
        {"BAR_CODE,NAME\n1,A\n2,B\0C\n"s, 3, "NUL"},
        {"BAR_CODE,NAME\n1,A\n2," + std::string(100, 'x') + "\n", 3, "longer than"},
        {"BAR_CODE,NAME\n1,\"" + std::string(100, 'x') + "\n", 2, "longer than"},
        {"BAR_CODE\n" + std::string(20, ',') + "\n", 2, "more than 8 fields"},
        {"BAR_CODE,NAME\n1,\"open\n2,B\n", 2, "not closed"},
        {"BAR_CODE,NAME\n1,\"A\"B\n", 2, "after the closing quote"},
        // Said what it is and what to do, rather than "a NUL byte".
        {"\xFF\xFE"
         "B\0A\0R\0\n\0"s,
         1, "UTF-16 text (a spreadsheet's \"Unicode text\")"},
        // UTF-8 but for one byte: not taken silently for the table's code page.
        {"BAR_CODE,NAME\n1,Caf\xC3\xA9\n2,Th\xE9\n", 3, "UTF-8 but for a byte on this line"},
    };
    for (const Case& c : cases) {
        auto read = ReadCsv(c.text, "in.csv", small);
        // ASSERT stops the whole test at the first case that unexpectedly parses.
        ASSERT_TRUE(std::holds_alternative<FileError>(read)) << c.text;
        const FileError& error = std::get<FileError>(read);
        EXPECT_EQ(error.File, "in.csv");
        EXPECT_EQ(error.Line, c.line) << error.Describe();
        EXPECT_NE(error.Message.find(c.words), std::string::npos) << error.Describe();
    }
}

// Cases: a semicolon file with "1,5" reads as comma. Two point numbers against one comma number
// read as point. A quoted "1,5" in a comma file reads as comma. Whole numbers only give the point.
TEST(CsvReader, DecimalMarkIsTheOneTheNumbersUse) {
    struct Case {
        std::string text;
        char mark;
    } cases[] = {
        {"A;B\n1,5;x\n2;y\n", ','},
        {"A;B\n1.5;x\n2,25;y\n3.75;z\n", '.'},
        {"A,B\n\"1,5\",x\n", ','},
        {"A,B\n10,x\n", '.'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectDecimalMark(Read(c.text), {0}), c.mark) << c.text;
}

// A spreadsheet's export ends with rows of separators only where cells
// were once touched: they are blank lines, not rows to refuse.
TEST(CsvReader, RowsOfSeparatorsOnlyAreBlankLines) {
    // The lines ";;" and " ; ;" hold only separators and blanks, so they are dropped and only the
    // "1;A;5" record remains.
    auto read = ReadCsv("BAR_CODE;NAME;PRICE\n1;A;5\n;;\n ; ;\n;;\n", "in.csv");
    ASSERT_TRUE(std::holds_alternative<CsvDocument>(read));
    const CsvDocument& csv = std::get<CsvDocument>(read);
    ASSERT_EQ(csv.Records.size(), 1u);
    EXPECT_EQ(csv.Records[0].Fields[0], "1");
}

} // namespace
