/*
 * Checks that an image written by FormatDataFile comes back field for field through ReadDataFile
 * or ParseDataFile, and that the written text has an exact line layout. The tests show that the
 * model line on the first line decides how many records of each table the reader expects. Text
 * flows from an image, through FormatDataFile and a TempFolder, into a fresh image that is then
 * compared with the saved one. The FailingLoad fixture checks that every refused load reports its
 * file and line and leaves the whole image as it was, inventory errors included. Companion tests
 * cover how the inventory file is named and how stock is read from it.
 */
#include "EcrModelPrinter.h"
#include "SampleImage.h"
#include "TempFolder.h"
#include "files/DataFileReader.h"
#include "files/DataFileWriter.h"
#include "files/InventoryFile.h"
#include "files/ModelLine.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<EcrConfigImage> Fresh() {
    return std::make_unique<EcrConfigImage>();
}

// Writes the image's data and inventory files the way a save does.
void SaveTo(const TempFolder& dir, const std::string& name, const EcrConfigImage& image) {
    // The inventory file goes beside the data file under the name InventoryFileName gives it, so
    // "shop.dat" is paired with "shop.inv".
    dir.Write(name, FormatDataFile(image));
    dir.Write(InventoryFileName(name), FormatInventoryFile(image));
}

TEST(DataFile, RoundTripKeepsEveryField) {
    TempFolder dir;
    auto saved = SampleImage();
    SaveTo(dir, "shop.dat", *saved);

    auto loaded = Fresh();
    const auto error = ReadDataFile(dir.File("shop.dat"), *loaded);
    ASSERT_FALSE(error) << error->Describe();

    // Loading clears both flags; with them cleared the images agree whole.
    saved->Modified = false;
    saved->StockPresent = false;
    EXPECT_EQ(loaded->Model, saved->Model);
    // The loaded PLU count is read from the file's model line, and 3500 is expected back here.
    EXPECT_EQ(loaded->PluInUse, 3500);
    for (int n = 1; n <= 3500; ++n)
        ASSERT_EQ(loaded->Plus[n], saved->Plus[n]) << "PLU " << n;
    EXPECT_TRUE(loaded->Departments == saved->Departments);
    EXPECT_TRUE(loaded->Tenders == saved->Tenders);
    EXPECT_TRUE(loaded->VatRates == saved->VatRates);
    EXPECT_TRUE(loaded->HeaderLines == saved->HeaderLines);
    EXPECT_TRUE(loaded->Messages == saved->Messages);
    EXPECT_TRUE(loaded->CashierNames == saved->CashierNames);
    EXPECT_EQ(loaded->TrailerLine, saved->TrailerLine);
    EXPECT_EQ(loaded->EnabledCashiers, 17);
    EXPECT_EQ(loaded->Options, saved->Options);
    // The whole-image comparison also catches any field the checks above do not name.
    EXPECT_TRUE(*loaded == *saved);
}

TEST(DataFile, LayoutLineByLine) {
    auto image = Fresh();
    image->Model.ModelCode = "05";
    image->Model.DeptCount = 1;
    image->Model.HeaderLineCount = 2;
    image->HeaderLines[1] = "FIRST";
    image->HeaderLines[2] = "SECOND";
    image->Options.PrinterOptions = 0x8001;
    image->VatRates[1] = -400;
    image->TrailerLine = " ";
    image->Departments[1] = {"DPT 1", 150, 2, 1, 12, 0, 0};
    image->Messages.Fill(" ");
    image->CashierNames.Fill("C");
    image->Options.PresetDiscount = -5;
    image->PluInUse = 1;
    image->Plus[1].Descr = "MILK";
    image->Plus[1].Price = 99;
    image->Plus[1].MajorDept = 0;
    image->Plus[1].BarCode = "00042";
    // The model line holds, in order: VAT count 9, VAT flags 0, setup byte 255, option mask 0,
    // fiscal 0, model code 05, bar code 0, entry limit 0, 1 department, 3500 PLUs, line length 24,
    // 2 header lines, cashier name length 20, no currencies and currencies disabled. The options
    // word 0x8001 is written as 32769, just before the last header line. After it come the 9 VAT
    // rates, the trailer, one department with four numbers, 10 messages, the cashier count, 20
    // names, the option values with the preset discount as the fourth value, and then the single
    // PLU.
    const std::string expected = "RevX 9 0 255 0 0 05 0 0 1 3500 24 2 20 0 0\r\n"
                                 "FIRST\r\n"
                                 "32769\r\n"
                                 "SECOND\r\n"
                                 "-400\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
                                 " \r\n"
                                 "DPT 1\r\n150 2 1 12\r\n" +
                                 std::string(" \r\n") + " \r\n" + " \r\n" + " \r\n" + " \r\n" +
                                 " \r\n" + " \r\n" + " \r\n" + " \r\n" + " \r\n" + "20\r\n" +
                                 [] {
                                     std::string names;
                                     for (int n = 0; n < 20; ++n)
                                         names += "C\r\n";
                                     return names;
                                 }() +
                                 "2 0 0 -5 0 0\r\n"
                                 "MILK\r\n99 0 0 0 00042\r\n";
    // Comparing the whole string also pins every line ending to CRLF and pins the order of the
    // lines.
    EXPECT_EQ(FormatDataFile(*image), expected);
}

// The PLU count in the model line caps how many records are read; records past it are ignored
// without an error.
TEST(DataFile, MorePluRecordsThanThePluCountLoadOnlyThePluCount) {
    TempFolder dir;
    auto saved = SampleImage();
    saved->PluInUse = 40;
    dir.Write("shop.dat", FormatDataFile(*saved));
    // The same file, but the model line now says the register holds 25 PLUs.
    std::string text = dir.Read("shop.dat");
    // Only the tenth value, the PLU count, changes to 25. The other values match the sample, so
    // the remaining lines are read in step.
    text.replace(0, text.find('\r'), "RevX 7 16 200 3 0 08 1 1 16 25 18 7 14 3 1");
    dir.Write("small.dat", text);
    auto loaded = Fresh();
    ASSERT_EQ(ReadDataFile(dir.File("small.dat"), *loaded), std::nullopt);
    EXPECT_EQ(loaded->PluInUse, 25);
    EXPECT_EQ(loaded->Plus[25].Descr, saved->Plus[25].Descr);
    // PLU 26 keeps the fresh image's empty description even though the file holds 40 records.
    EXPECT_EQ(loaded->Plus[26].Descr, "");
}

TEST(DataFile, EarlierRevisionUsesTheTenderSettingsInMemory) {
    TempFolder dir;
    auto saved = SampleImage();
    saved->PluInUse = 3;
    std::string text = FormatDataFile(*saved);
    // "RevR": 15-character lines, 16 departments, 7 header lines; tenders as
    // in memory. The sample already has 16 departments and 7 header lines.
    text.replace(0, text.find('\r'), "RevR 7 16 200 3 0 08");
    dir.Write("old.dat", text);

    auto withTenders = Fresh();
    // Three enabled currencies in memory make the reader expect tender lines where the sample
    // wrote them.
    withTenders->Model.CurrencyCount = 3;
    withTenders->Model.CurrenciesEnabled = true;
    const auto error = ReadDataFile(dir.File("old.dat"), *withTenders);
    ASSERT_FALSE(error) << error->Describe();
    EXPECT_EQ(withTenders->Model.LineLen, 15);
    EXPECT_EQ(withTenders->Model.CashierNameLen, 12);
    EXPECT_EQ(withTenders->Tenders[2], saved->Tenders[2]);
    // The RevR model line carries no PLU count, yet the count matches the three records the file
    // holds.
    EXPECT_EQ(withTenders->PluInUse, 3);

    // Without tenders in memory the tender lines are not expected, so the
    // file reads out of step and fails, leaving the image alone.
    auto withoutTenders = Fresh();
    EXPECT_TRUE(ReadDataFile(dir.File("old.dat"), *withoutTenders).has_value());
    // A fresh image is the only reference here, so any field a partial read changed would show up.
    EXPECT_TRUE(*withoutTenders == *Fresh());
}

TEST(DataFile, EntryLimitMissingFromTheLineIsLeftAsItWas) {
    TempFolder dir;
    auto saved = Fresh();
    saved->Model.DeptCount = 2;
    saved->Departments[1].EntryLimit = 0;
    std::string text = FormatDataFile(*saved);
    const std::string withLimit = "0 0 0 0\r\n";
    // Spaces replace the fourth number, the entry limit, so that it is absent while the line keeps
    // its length.
    text.replace(text.find(withLimit), withLimit.size(), "0 0 0   \r\n");
    dir.Write("shop.dat", text);
    auto loaded = Fresh();
    loaded->Departments[1].EntryLimit = 55;
    ASSERT_EQ(ReadDataFile(dir.File("shop.dat"), *loaded), std::nullopt);
    EXPECT_EQ(loaded->Departments[1].EntryLimit, 55);
}

TEST(DataFile, FiscalAndModel15ClearTheMaskedOptionBits) {
    struct Case {
        const char* modelLine;
        uint16_t expected;
    };
    const Case cases[] = {
        {"RevX 9 0 255 3 0 05 0 0 0 0 24 1 20 0 0", 0xFFFF},
        {"RevX 9 0 255 3 1 05 0 0 0 0 24 1 20 0 0", 0xFFFC},
        {"RevX 9 0 255 3 0 15 0 0 0 0 24 1 20 0 0", 0x3FFC},
    };
    for (const auto& c : cases) {
        auto image = Fresh();
        image->Model.HeaderLineCount = 1;
        image->Model.DeptCount = 0;
        image->Options.PrinterOptions = 0xFFFF;
        std::string text = FormatDataFile(*image);
        text.replace(0, text.find('\r'), c.modelLine);
        auto loaded = Fresh();
        // ParseDataFile takes the text and a file name directly, without touching the disk.
        ASSERT_EQ(ParseDataFile(text, "x.dat", *loaded), std::nullopt) << c.modelLine;
        EXPECT_EQ(loaded->Options.PrinterOptions, c.expected) << c.modelLine;
    }
}

// A failing load must leave the operator's image exactly as it was and say
// which file and which line went wrong.
class FailingLoad : public ::testing::Test {
  protected:
    void SetUp() override {
        auto saved = SampleImage();
        saved->PluInUse = 10;
        lines_ = FormatDataFile(*saved);
        // What the operator has in memory differs from the file in every
        // part, so that anything a partial load took over shows.
        before_ = std::make_unique<EcrConfigImage>();
        // before_ is set apart from the sample in every table, so that any value taken over by a
        // failed load shows in ExpectUntouched.
        before_->Model.ModelCode = "99";
        before_->HeaderLines.Fill("IN MEMORY");
        before_->Options.PrinterOptions = 0x0101;
        before_->VatRates.Fill(1111);
        before_->Departments[2].Descr = "IN MEMORY";
        before_->Messages.Fill("IN MEMORY");
        before_->CashierNames.Fill("IN MEMORY");
        before_->PluInUse = 1234;
        before_->Plus[5].Descr = "IN MEMORY";
        before_->Plus[5].Stock = 55;
        before_->Modified = true;
        before_->StockPresent = true;
    }

    // Replaces the text of line `number` (from 1) and loads the result.
    std::optional<FileError> LoadWithLine(int number, const std::string& replacement) {
        // Each call starts from the unchanged formatted text, so earlier cases in a loop do not
        // carry over.
        std::string text = lines_;
        std::size_t start = 0;
        for (int n = 1; n < number; ++n)
            start = text.find("\r\n", start) + 2;
        const std::size_t end = text.find("\r\n", start);
        // Only the line's text is replaced, and its CRLF stays.
        text.replace(start, end - start, replacement);
        return Load(text);
    }
    std::optional<FileError> Load(const std::string& text) {
        dir_.Write("shop.dat", text);
        // A fresh copy of before_ for every load keeps each case independent of the one before it.
        image_ = std::make_unique<EcrConfigImage>(*before_);
        return ReadDataFile(dir_.File("shop.dat"), *image_);
    }
    void ExpectUntouched() { EXPECT_TRUE(*image_ == *before_); }

    TempFolder dir_;
    std::string lines_;
    std::unique_ptr<EcrConfigImage> before_;
    std::unique_ptr<EcrConfigImage> image_;
};

TEST_F(FailingLoad, BadNumbersAreReportedWithTheirLine) {
    struct Case {
        int line;
        std::string text;
    };
    // Line 8 holds the options word, 10..18 the VAT rates, 23 the second
    // department's numbers, 68 the cashier count, 89 the option values and
    // 91 the first PLU's numbers.
    struct Fault {
        int line;
        std::string text;
        int reportedLine;
    };
    const Fault cases[] = {
        {8, "12a", 8},
        {10, "2200.5", 10},
        {12, "x", 12},
        {23, "-1294967294 2 0 9x", 23},
        // Too few numbers: the next line's text is where reading fails.
        {23, "300000 2", 24},
        {68, "seventeen", 68},
        {89, "3 1 1 -15 25 y", 89},
        {91, "995 1 0 zero", 91},
    };
    for (const auto& c : cases) {
        const auto error = LoadWithLine(c.line, c.text);
        ASSERT_TRUE(error.has_value()) << c.text;
        // The reported file is the data file's path as passed in.
        EXPECT_EQ(error->File, dir_.File("shop.dat"));
        EXPECT_EQ(error->Line, c.reportedLine) << c.text;
        EXPECT_EQ(error->Message, "Invalid numeric input") << c.text;
        ExpectUntouched();
    }
}

// A lone CR would stay in a text read from the line, and the file saved
// from the image would end the line there: such a file is refused, naming
// the line, rather than loaded into something that does not load back.
TEST_F(FailingLoad, ACarriageReturnInsideALineIsRefusedWithItsLine) {
    for (const auto& [line, text] :
         std::vector<std::pair<int, std::string>>{{3, "HEADER\rLINE 2"}, {91, "995\r1 0 0"}}) {
        const auto error = LoadWithLine(line, text);
        ASSERT_TRUE(error.has_value()) << line;
        EXPECT_EQ(error->Line, line);
        EXPECT_EQ(error->Message, "Carriage return inside a line");
        ExpectUntouched();
    }
}

TEST_F(FailingLoad, ShortFileIsReported) {
    // The cut points are an empty file, the middle of the header lines, the middle of the
    // messages, the cashier names, and eight bytes past the start of a PLU description.
    for (std::size_t keep :
         {std::size_t{0}, lines_.find("HEADER LINE 3"), lines_.find("Messaggio 4"),
          lines_.find("CASSIERE NUMERO 20"), lines_.find("ART.1\xE8") + 8}) {
        const auto error = Load(lines_.substr(0, keep));
        ASSERT_TRUE(error.has_value()) << keep;
        EXPECT_EQ(error->Message, "Unexpected end of file") << keep;
        // Even an empty file is reported with a line number above 0.
        EXPECT_GT(error->Line, 0);
        ExpectUntouched();
    }
}

TEST_F(FailingLoad, CountsBeyondTheTablesAreRefused) {
    // The faults in turn are 17 departments, 3501 PLUs, 9 header lines, 9 currencies, and a word
    // where the eighth value should be.
    for (const char* modelLine : {"RevX 7 16 200 3 0 08 1 1 17 3500 18 7 14 3 1",
                                  "RevX 7 16 200 3 0 08 1 1 16 3501 18 7 14 3 1",
                                  "RevX 7 16 200 3 0 08 1 1 16 3500 18 9 14 3 1",
                                  "RevX 7 16 200 3 0 08 1 1 16 3500 18 7 14 9 1",
                                  "RevX 7 16 200 3 0 08 1 one 16 3500 18 7 14 3 1"}) {
        const auto error = LoadWithLine(1, modelLine);
        ASSERT_TRUE(error.has_value()) << modelLine;
        EXPECT_EQ(error->Line, 1);
        EXPECT_FALSE(error->Message.empty());
        ExpectUntouched();
    }
}

TEST_F(FailingLoad, IndexesBeyondTheTablesAreRefused) {
    // A department's VAT code and a PLU's department index other tables.
    EXPECT_TRUE(LoadWithLine(21, "-1294967295 9 1 91").has_value());
    ExpectUntouched();
    EXPECT_TRUE(LoadWithLine(91, "995 16 0 0 8010000000001").has_value());
    ExpectUntouched();
    EXPECT_TRUE(LoadWithLine(68, "21").has_value());
    ExpectUntouched();
}

TEST_F(FailingLoad, BadInventoryFails) {
    // The data file is sound, so this failure comes only from the inventory: its third line is not
    // a number.
    const std::string inventory = "1\r\n2\r\nthree\r\n";
    dir_.Write("shop.inv", inventory);
    const auto error = Load(lines_);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->File, dir_.File("shop.inv"));
    EXPECT_EQ(error->Line, 3);
    // NotOpened is false because the inventory file was found and the failure came while reading
    // it.
    EXPECT_FALSE(error->NotOpened);
    ExpectUntouched();
}

TEST_F(FailingLoad, MissingFileCannotBeOpened) {
    image_ = std::make_unique<EcrConfigImage>(*before_);
    const auto error = ReadDataFile(dir_.File("none.dat"), *image_);
    ASSERT_TRUE(error.has_value());
    // Only here, where the file does not exist, is NotOpened set.
    EXPECT_TRUE(error->NotOpened);
    EXPECT_EQ(error->File, dir_.File("none.dat"));
    ExpectUntouched();
}

TEST_F(FailingLoad, ReadErrorIsNotMistakenForAMissingFile) {
    // A directory with the data file's name exists, so the failure comes from reading, not from
    // opening.
    std::filesystem::create_directories(dir_.File("folder.dat"));
    image_ = std::make_unique<EcrConfigImage>(*before_);
    const auto error = ReadDataFile(dir_.File("folder.dat"), *image_);
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->NotOpened);
    EXPECT_EQ(error->File, dir_.File("folder.dat"));
    EXPECT_FALSE(error->Message.empty());
    ExpectUntouched();
}

TEST(Inventory, NameReplacesOnlyTheFileNamesExtension) {
    // Only the last component's last extension is replaced, whatever its case, and ".inv" is
    // appended when there is none. Dots in folder names are left as they are.
    const std::pair<std::string, std::string> cases[] = {
        {"/home/shop/.config/vemo/shop.dat", "/home/shop/.config/vemo/shop.inv"},
        {"/data.v2/shop.dat", "/data.v2/shop.inv"},
        {"/data.v2/shop", "/data.v2/shop.inv"},
        {"shop.backup.dat", "shop.backup.inv"},
        {"shop", "shop.inv"},
        {"/srv/a.b/c.d/shop.DAT", "/srv/a.b/c.d/shop.inv"},
    };
    for (const auto& [data, inventory] : cases)
        EXPECT_EQ(InventoryFileName(data), inventory) << data;
}

TEST(Inventory, StockComesFromTheInventoryFile) {
    TempFolder dir;
    auto saved = SampleImage();
    saved->PluInUse = 5;
    dir.Write("shop.dat", FormatDataFile(*saved));

    auto loaded = Fresh();
    loaded->Plus[2].Stock = 77;
    ASSERT_EQ(ReadDataFile(dir.File("shop.dat"), *loaded), std::nullopt);
    // A load with no inventory file resets every stock to 0, replacing the 77 set before it.
    EXPECT_EQ(loaded->Plus[2].Stock, 0) << "no inventory file: stock unknown, 0";

    dir.Write("shop.inv", "-4\r\n9\r\n"); // short: PLUs 3 to 5 stay 0
    loaded->Plus[4].Stock = 77;
    ASSERT_EQ(ReadDataFile(dir.File("shop.dat"), *loaded), std::nullopt);
    EXPECT_EQ(loaded->Plus[1].Stock, -4);
    EXPECT_EQ(loaded->Plus[2].Stock, 9);
    // PLU 4 was set to 77 and comes back as 0, so PLUs past the end of a short inventory are reset
    // as well.
    EXPECT_EQ(loaded->Plus[4].Stock, 0);
    // StockPresent stays false after a load even when an inventory file was read.
    EXPECT_FALSE(loaded->StockPresent);
}

TEST(DataFile, LinuxLineEndsAndATrailingEmptyLineAreAccepted) {
    auto saved = SampleImage();
    saved->PluInUse = 4;
    std::string text = FormatDataFile(*saved);
    std::string unix;
    for (char c : text)
        if (c != '\r') unix += c;
    // The variants are LF-only line ends, an extra empty line at the end, and a trailing 0x1A
    // byte.
    for (const std::string& variant : {unix, text + "\r\n", text + "\x1A"}) {
        auto loaded = Fresh();
        ASSERT_EQ(ParseDataFile(variant, "x.dat", *loaded), std::nullopt);
        EXPECT_EQ(loaded->PluInUse, 4);
        EXPECT_EQ(loaded->Plus[4].Descr, saved->Plus[4].Descr);
        EXPECT_EQ(loaded->Plus[4].BarCode, saved->Plus[4].BarCode);
        EXPECT_EQ(loaded->Plus[4].Price, saved->Plus[4].Price);
        // The last cashier name comes just before the option values, so it shows whether the
        // LF-only text stayed in step.
        EXPECT_EQ(loaded->CashierNames[20], saved->CashierNames[20]);
    }
}

TEST(DataFile, LineBreaksInsideTextsDoNotPutTheFileOutOfStep) {
    auto image = SampleImage();
    image->PluInUse = 3;
    image->Plus[1].Descr = "TWO\nLINES";
    image->HeaderLines[2] = "CR\rHERE";
    auto loaded = Fresh();
    ASSERT_EQ(ParseDataFile(FormatDataFile(*image), "x.dat", *loaded), std::nullopt);
    // After the round trip each line break inside a text is a space, so the text fills one line.
    EXPECT_EQ(loaded->Plus[1].Descr, "TWO LINES");
    EXPECT_EQ(loaded->HeaderLines[2], "CR HERE");
    // PLU 3 comes after the altered texts, and matching it shows that later records stayed
    // aligned.
    EXPECT_EQ(loaded->Plus[3].Descr, image->Plus[3].Descr);
}

} // namespace
