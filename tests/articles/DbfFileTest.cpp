/*
 * Tests how the station opens, checks and writes its article table, working through
 * ArticleFixture. Each test builds a table with the DbfBuilder helpers, opens it and acts through
 * the table's methods. It then compares FileBytes or the table's readings with what the writer
 * should have produced, or with the bytes before a refused operation. Refusals come back as a
 * FileError inside a variant or optional, and the tests match part of its message.
 */
#include "articles/DbfFile.h"
#include "ArticleFixture.h"
#include "IndependentReader.h"
#include "articles/ArticleViews.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// MILK gets major 2; the others keep the defaults. Record 2 is COFFEE at 499, which several tests
// look up.
std::vector<Article> ThreeArticles() {
    return {{.code = "1001", .name = "MILK", .price = "150", .major = "2"},
            {.code = "1002", .name = "BREAD", .price = "220"},
            {.code = "1003", .name = "COFFEE", .price = "499"}};
}

struct HeaderCase {
    const char* what;
    void (*spoil)(std::string& bytes);
    const char* expected;
};

// Each case spoils one byte of a valid article table. Byte 10 is the low byte of the 100-byte
// record length, and byte 4 is the low byte of the count of 3. Setting byte 9, the high byte of
// the 385 header length, to 0x70 makes it 28801. Offset 32+32+16 is the NAME descriptor's width,
// and 32+64+17 is PRICE's decimals, made equal to its width of 8.
const HeaderCase HeaderCases[] = {
    {"dBASE 7", [](std::string& b) { b[0] = 0x04; }, "dBASE 7"},
    {"dBASE 7 with memo", [](std::string& b) { b[0] = static_cast<char>(0x8C); }, "dBASE 7"},
    {"FoxPro", [](std::string& b) { b[0] = 0x30; },
     "not a dBASE III or IV table (version byte 0x30)"},
    {"encrypted", [](std::string& b) { b[15] = 1; }, "encrypted"},
    {"record length too long", [](std::string& b) { b[10] = static_cast<char>(b[10] + 1); },
     "field widths add up to"},
    {"count past the file", [](std::string& b) { b[4] = 4; },
     "counts 4 records but the file holds only 3"},
    {"header length past the file", [](std::string& b) { b[9] = 0x70; }, "header length"},
    {"cut inside the header", [](std::string& b) { b.resize(20); }, "too short"},
    {"field of width 0", [](std::string& b) { b[32 + 32 + 16] = 0; }, "width 0"},
    {"decimals as wide as the field", [](std::string& b) { b[32 + 64 + 17] = 8; },
     "more decimals than its width"},
};

class DbfHeaderRefused : public ArticleFixture, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(DbfHeaderRefused, WithAMessageThatSaysWhy) {
    std::string bytes = BuildArticleDbf(ThreeArticles());
    GetParam().spoil(bytes);
    folder.Write("articles.dbf", bytes);
    auto opened = TryOpen();
    ASSERT_TRUE(std::holds_alternative<FileError>(opened));
    const FileError& error = std::get<FileError>(opened);
    EXPECT_EQ(error.File, TablePath());
    EXPECT_NE(error.Message.find(GetParam().expected), std::string::npos) << error.Message;
    // Comparing the whole file proves that a refusal writes nothing, not even a header date.
    EXPECT_EQ(FileBytes(), bytes) << "a refused table must not be touched";
}

INSTANTIATE_TEST_SUITE_P(Headers, DbfHeaderRefused, ::testing::ValuesIn(HeaderCases));

TEST_F(ArticleFixture, DbaseThreeAndFourVersionsOpen) {
    // 0x03, 0x83 and 0x8B open, while HeaderCases refuses 0x04 and 0x8C as dBASE 7 and 0x30 by its
    // value.
    for (const uint8_t version : {0x03, 0x83, 0x8B}) {
        TableShape shape;
        shape.version = version;
        WriteTable(ThreeArticles(), shape);
        auto table = Open();
        ASSERT_TRUE(table) << "version " << int(version);
        EXPECT_EQ(table->RecordCount(), 3u);
        EXPECT_EQ(table->Text(2, NameField), "COFFEE");
    }
}

// Only the field order, types and the widths the layout fixes are checked. Names and other widths
// come from the file, and a twelfth field is ignored.
TEST_F(ArticleFixture, FieldsAreTakenByPositionWhateverTheirNames) {
    TableShape shape;
    shape.fields = ArticleLayout();
    const char* italian[] = {"CODICE",  "DESCR",    "PREZZO",  "REPARTO", "E_PLU", "INTERNO",
                             "VENDUTI", "GIACENZA", "INCASSO", "LEGAME",  "SCORTA"};
    for (std::size_t i = 0; i < shape.fields.size(); ++i)
        shape.fields[i].name = italian[i];
    shape.fields[NameField].width = 35; // the file's own widths
    shape.fields[PriceField].width = 12;
    shape.fields.push_back({"EXTRA", 'C', 5}); // and fields past the eleven
    WriteTable(ThreeArticles(), shape);
    auto table = Open();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->FindCode("1003"), 2u);
    EXPECT_EQ(table->Number(2, PriceField), 499);
    EXPECT_EQ(table->File().FieldAt(NameField).Width, 35);
    // The first index takes the first field's own name, not the layout's BAR_CODE.
    EXPECT_EQ(table->Indexes().at(0).Name, "CODICE");
}

TEST_F(ArticleFixture, FieldTypesThatDoNotFitTheLayoutAreRefused) {
    TableShape shape;
    shape.fields = ArticleLayout();
    shape.fields[PriceField].type = 'C';
    WriteTable(ThreeArticles(), shape);
    auto opened = TryOpen();
    ASSERT_TRUE(std::holds_alternative<FileError>(opened));
    EXPECT_NE(
        std::get<FileError>(opened).Message.find("field 3 (PRICE, used as PRICE) is of type C"),
        std::string::npos);
    // The layout is reset, so that the second table differs only in the BAR_CODE width, which the
    // station requires to be exactly 14.
    shape.fields = ArticleLayout();
    shape.fields[BarCodeField].width = 13;
    WriteTable(ThreeArticles(), shape);
    opened = TryOpen();
    ASSERT_TRUE(std::holds_alternative<FileError>(opened));
    EXPECT_NE(std::get<FileError>(opened).Message.find("must hold 14 characters"),
              std::string::npos);
}

// Only 0x02 maps to a page other than windows-1252 here; 0x03, 0x57 and 0x00 all give
// windows-1252.
TEST_F(ArticleFixture, CodePageComesFromHeaderByte29) {
    const std::pair<uint8_t, std::string_view> pages[] = {
        {0x02, "IBM850"}, {0x03, "windows-1252"}, {0x57, "windows-1252"}, {0x00, "windows-1252"}};
    for (const auto& [byte, name] : pages) {
        TableShape shape;
        shape.codePage = byte;
        WriteTable(ThreeArticles(), shape);
        auto table = Open();
        ASSERT_TRUE(table);
        EXPECT_EQ(table->CodePage(), name) << int(byte);
    }
}

TEST_F(ArticleFixture, DeletedRowsAreHiddenAndLowestRecordWinsAmongDuplicates) {
    // Record numbers 0 to 3: 0 and 3 are deleted, and 1 and 2 share code 7. FindCode answers with
    // the lowest live record, and a code whose only row is deleted is not found.
    std::vector<Article> articles = {{.code = "7", .name = "GONE", .deleted = true},
                                     {.code = "7", .name = "FIRST"},
                                     {.code = "7", .name = "SECOND"},
                                     {.code = "8", .name = "ALSO GONE", .deleted = true}};
    WriteTable(articles);
    auto table = Open();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->RecordCount(), 4u) << "record numbers stay bookmarks";
    EXPECT_EQ(table->FindCode("7"), 1u);
    EXPECT_EQ(table->FindCode("8"), std::nullopt);
    EXPECT_EQ(VisibleRows(*table), (std::vector<uint32_t>{1, 2}));
    // Deleting the row that answers for a code hands the code to the next one.
    ASSERT_EQ(table->Delete(1), std::nullopt);
    EXPECT_EQ(table->FindCode("7"), 2u);
    const std::string bytes = FileBytes();
    // Deleting only writes the '*' flag, so the header count and the later record numbers stay as
    // they were.
    EXPECT_EQ(HeaderCount(bytes), 4u) << "never packed";
    EXPECT_EQ(bytes[table->File().Header().RecordOffset(1)], '*');
}

struct UnfitCase {
    std::size_t field;
    DbfValue value;
    const char* expected;
};

// N8 holds eight characters, so nine digits, or a sign and eight digits, overflow. 1234567.5 in
// N10.3 becomes "1234567.500", which is eleven characters. NAME gets 21 characters and BAR_CODE
// 15. A logical field given a number and a numeric field given text are refused by type.
const UnfitCase UnfitCases[] = {
    {PriceField, 123456789.0, "123456789 does not fit field PRICE (N8)"},
    {PriceField, -12345678.0, "-12345678 does not fit field PRICE (N8)"},
    {SoldQtyField, 1234567.5, "does not fit field SOLD_QTY (N10.3)"},
    {NameField, std::string("A NAME OF TWENTY-ONE!"), "longer than field NAME (C20)"},
    {BarCodeField, std::string("123456789012345"), "longer than field BAR_CODE (C14)"},
    {MajorPluField, 1.0, "takes true or false"},
    {PriceField, std::string("12"), "takes a number"},
};

class ValueDoesNotFit : public ArticleFixture, public ::testing::WithParamInterface<UnfitCase> {};

TEST_P(ValueDoesNotFit, IsRefusedAndNothingIsWritten) {
    WriteTable(ThreeArticles());
    auto table = Open();
    ASSERT_TRUE(table);
    const std::string before = FileBytes();
    // Record 1 counted from 0, which the message reports as "record 2".
    RowEdit edit(1);
    // Named values: a temporary variant moved into the edit makes GCC 12 at
    // -O3 warn of an uninitialised alternative inside <variant>, falsely.
    const DbfValue changed = std::string("CHANGED");
    // A valid change comes first, so the test shows that one bad value refuses the whole edit, the
    // good value included.
    edit.Set(NameField, changed);
    edit.Set(GetParam().field, GetParam().value);
    const auto error = table->Post(edit);
    ASSERT_TRUE(error);
    EXPECT_NE(error->Message.find(GetParam().expected), std::string::npos) << error->Message;
    EXPECT_NE(error->Message.find("record 2"), std::string::npos) << error->Message;
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(table->Text(1, NameField), "BREAD");
    // Revision stays 0, so a refused Post counts as no write at all.
    EXPECT_EQ(table->Revision(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Values, ValueDoesNotFit, ::testing::ValuesIn(UnfitCases));

TEST_F(ArticleFixture, NumbersAreRoundedToTheFieldsDecimalsAndWrittenRightAligned) {
    WriteTable(ThreeArticles());
    auto table = Open();
    ASSERT_TRUE(table);
    RowEdit edit(0);
    // 2/3 at three decimals is "0.667", right-aligned in ten characters. 99999999 fills all eight
    // places of PRICE.
    edit.Set(SoldQtyField, 2.0 / 3.0);
    edit.Set(StockQtyField, -0.0001); // rounds to zero: no "-0.000"
    edit.Set(PriceField, 99999999.0); // exactly the field's width
    ASSERT_EQ(table->Post(edit), std::nullopt);
    const DbfFile& file = table->File();
    EXPECT_EQ(file.Field(0, SoldQtyField), "     0.667");
    EXPECT_EQ(file.Field(0, StockQtyField), "     0.000");
    EXPECT_EQ(file.Field(0, PriceField), "99999999");
    const std::string bytes = FileBytes();
    // The record kept in memory must match the record on disk byte for byte after the write.
    EXPECT_EQ(bytes.substr(file.Header().RecordOffset(0), file.Header().RecordLength),
              std::string(file.Record(0)));
}

TEST_F(ArticleFixture, AppendWritesRecordEndMarkThenCountAndDate) {
    WriteTable(ThreeArticles());
    auto table = Open();
    ASSERT_TRUE(table);
    // The new article goes after the three existing records, as record 3 counted from 0.
    auto inserted = table->InsertArticle("123456");
    ASSERT_TRUE(std::holds_alternative<uint32_t>(inserted));
    EXPECT_EQ(std::get<uint32_t>(inserted), 3u);
    const std::string bytes = FileBytes();
    const DbfHeader& header = table->File().Header();
    EXPECT_EQ(HeaderCount(bytes), 4u);
    // The header date becomes the fixture's clock date, written with the year minus 1900.
    EXPECT_EQ(bytes.substr(1, 3), (std::string{126, 3, 4}));
    // The file ends one byte after the last record, and that byte is the 0x1A end mark.
    EXPECT_EQ(bytes.size(), header.RecordOffset(4) + 1);
    EXPECT_EQ(bytes.back(), '\x1A');
    const std::string record = bytes.substr(header.RecordOffset(3), header.RecordLength);
    // A new article has a blank name, price 0, major 0, both logicals F, zero figures and link
    // "0". Numbers are right-aligned, text is left-aligned, and the flag is a blank.
    EXPECT_EQ(record, " 123456        " + std::string(" ") + std::string(19, ' ') + "       0" +
                          "  0" + "F" + "F" + "     0.000" + "     0.000" + "         0" +
                          "0             " + "    0.00");
    EXPECT_EQ(table->FindCode("123456"), 3u);
}

TEST_F(ArticleFixture, HeaderDateFollowsTheFirstWriteOfEachDay) {
    WriteTable(ThreeArticles()); // last update 2024-01-15
    auto table = Open();
    ASSERT_TRUE(table);
    // Opening reads only, so the three date bytes still hold the builder's default year, month and
    // day.
    EXPECT_EQ(FileBytes().substr(1, 3), (std::string{124, 1, 15})) << "opening writes nothing";
    ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(0, 1, 1)));
    EXPECT_EQ(FileBytes().substr(1, 3), (std::string{126, 3, 4}));
    // Moving the fixture's clock and posting again rewrites all three date bytes to the new day.
    now = LocalNoon(2026, 12, 31);
    RowEdit edit(1);
    const DbfValue rye = std::string("RYE BREAD");
    edit.Set(NameField, rye);
    ASSERT_EQ(table->Post(edit), std::nullopt);
    EXPECT_EQ(FileBytes().substr(1, 3), (std::string{126, 12, 31}));
}

TEST_F(ArticleFixture, AChangeByAnotherProgramStopsEveryWrite) {
    WriteTable(ThreeArticles());
    auto table = Open();
    ASSERT_TRUE(table);
    // Another program appends a record behind the station's back (it did not
    // care for the lock).
    {
        // The bytes are written through a separate descriptor, outside the open table: the count
        // is raised to 4 and one blank record is added.
        std::string bytes = FileBytes();
        bytes[4] = 4;
        // Inserted before the final 0x1A, so the outside change leaves a file whose size fits its
        // new count.
        bytes.insert(bytes.size() - 1, std::string(table->File().Header().RecordLength, ' '));
        const int fd = ::open(TablePath().c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }
    const std::string before = FileBytes();
    auto booked = table->BookSale(0, 1, 1);
    ASSERT_TRUE(std::holds_alternative<FileError>(booked));
    EXPECT_NE(std::get<FileError>(booked).Message.find("changed by another program"),
              std::string::npos);
    EXPECT_TRUE(std::holds_alternative<FileError>(table->InsertArticle("55")));
    // Neither the refused booking nor the refused insert touches the file.
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(ArticleFixture, ASecondOpenerIsRefusedWhileTheTableIsOpen) {
    WriteTable(ThreeArticles());
    auto first = Open();
    ASSERT_TRUE(first);
    auto second = TryOpen();
    ASSERT_TRUE(std::holds_alternative<FileError>(second));
    EXPECT_EQ(std::get<FileError>(second).Describe(),
              TablePath() + ": the table is already open in another station or program");
    // Destroying the table releases its lock, and a fresh Open then succeeds.
    first.reset();
    EXPECT_TRUE(Open()) << "the lock goes with the table";
}

TEST_F(ArticleFixture, AnIndependentReaderReadsWhatTheStationWrote) {
    if (!IndependentReaderAvailable())
        GTEST_SKIP() << "python3-dbf is not installed (Debian package python3-dbf): the "
                        "station's files are not checked by a second reader";
    WriteTable(ThreeArticles());
    {
        auto table = Open();
        ASSERT_TRUE(table);
        ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(2, 1.5, 1)));
        ASSERT_TRUE(std::holds_alternative<uint32_t>(table->InsertArticle("800123")));
        ASSERT_EQ(table->Delete(1), std::nullopt);
        RowEdit edit(0);
        const DbfValue milk = std::string("WHOLE MILK");
        edit.Set(NameField, milk);
        edit.Set(MajorPluField, true);
        ASSERT_EQ(table->Post(edit), std::nullopt);
    }
    // Record 1 is deleted but still listed. Record 2 sold 1.5 at 499 for 748.5, which rounds half
    // to even to 748. The appended record has a blank name and zero figures.
    EXPECT_EQ(ReadWithIndependentReader(TablePath()),
              " |1001|WHOLE MILK|150|2|True|False|0.0|0.0|0|0|0.0\n"
              "*|1002|BREAD|220|1|False|False|0.0|0.0|0|0|0.0\n"
              " |1003|COFFEE|499|1|False|False|1.5|-1.5|748|0|0.0\n"
              " |800123||0|0|False|False|0.0|0.0|0|0|0.0\n"
              "count 4\n");
}

} // namespace
