/*
 * Exercises the shelf-label pipeline. IsValidEan checks a code's check digit, and UnitPriceText
 * derives a per-kilo or per-litre price from quantities written in a name. LabelLayout::Parse
 * reads "columns x rows" grids, and LayOutLabels places articles on pages as frames, bars and
 * texts. LabelFor builds a LabelArticle from a table row, and LabelsPdf renders pages to PDF
 * bytes. The last test reads the PDF back with pdftotext when that tool is installed.
 */
#include "TransferFixture.h"

#include "transfer/ShelfLabels.h"

#include <cstdio>
#include <filesystem>

namespace {

TEST(ShelfLabels, EanCodesAreCheckedByTheirCheckDigit) {
    // 13- and 8-digit codes pass only with the right last digit. A 12-digit code, one with a
    // letter and an empty one all fail.
    const std::pair<const char*, bool> cases[] = {
        {"4006381333931", true}, {"4006381333932", false}, {"96385074", true}, {"96385075", false},
        {"400638133393", false}, {"40063813339a1", false}, {"", false},
    };
    for (const auto& [code, valid] : cases)
        EXPECT_EQ(IsValidEan(code), valid) << code;
}

// With 2 as the last argument, 450 reads as 4.50. For 500G that gives 4.50 / 0.5 kg = 9.00 / kg.
// For "6 X 1,5 L" the pack holds 9 l, and 3.00 / 9 gives 0.33. A price of 0, a name with no
// quantity, "V8" and "MAX33CL", where the quantity is glued to a word, all give an empty text.
TEST(ShelfLabels, ThePricePerUnitComesFromTheName) {
    const struct {
        const char* name;
        int64_t price;
        const char* text;
    } cases[] = {
        {"COFFEE 500G", 450, "9.00 / kg"},
        {"OIL 0,75 L", 600, "8.00 / l"},
        {"JAM 250 ml", 199, "7.96 / l"},
        {"RICE 1KG", 180, "1.80 / kg"},
        {"BEER 33CL", 99, "3.00 / l"},
        {"PLAIN", 100, ""},
        {"V8 JUICE", 100, ""},
        {"FREE 100G", 0, ""},
        // A multipack: the price per unit of the whole pack.
        {"ACQUA 6 X 1,5 L", 300, "0.33 / l"},
        {"COFFEE 2 X 250G", 500, "10.00 / kg"},
        {"BIRRA 3X33CL", 297, "3.00 / l"},
        {"ACQUA 1,5L X 6", 300, "0.33 / l"},
        {"MAX33CL", 99, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnitPriceText(c.name, c.price, 2), c.text) << c.name;
}

TEST(ShelfLabels, LayoutsAreColumnsTimesRows) {
    // "4x10" gives 4 columns and 10 rows.
    const auto layout = LabelLayout::Parse("4x10", 5);
    ASSERT_TRUE(std::holds_alternative<LabelLayout>(layout));
    EXPECT_EQ(std::get<LabelLayout>(layout).Columns, 4);
    EXPECT_EQ(std::get<LabelLayout>(layout).Rows, 10);
    // Refused: a missing row count, a missing column count, zero columns, 11 columns, a trailing
    // x, and 21 rows.
    for (const char* bad : {"4", "x10", "0x3", "11x2", "3x8x", "3x21"})
        EXPECT_TRUE(std::holds_alternative<std::string>(LabelLayout::Parse(bad, 5))) << bad;
    // The same "3x8" passes with 8 as the second argument elsewhere but is refused with 50.
    EXPECT_TRUE(std::holds_alternative<std::string>(LabelLayout::Parse("3x8", 50)));
}

TEST(ShelfLabels, EansAreDrawnAsBarsAndOtherCodesAsMarkedText) {
    // 25 labels on a 3x8 grid fill 24 frames on page one and one frame on page two.
    std::vector<LabelArticle> labels(25,
                                     {"COFFEE 500G", "4.50", "9.00 / kg", "4006381333931", true});
    labels[1] = {"TEA", "2.00", "", "96385074", true};
    labels[2] = {"LOOSE", "1.00", "", "12345", false};
    const auto pages = LayOutLabels(labels, std::get<LabelLayout>(LabelLayout::Parse("3x8", 8)));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].Frames.size(), 24u);
    EXPECT_EQ(pages[1].Frames.size(), 1u);
    // An EAN-13 has 30 bars, an EAN-8 22; each inside its label.
    EXPECT_EQ(pages[1].Bars.size(), 30u);
    // Counts only bars lying wholly inside the second frame; all 22 must belong to the EAN-8
    // label.
    std::size_t inSecond = 0;
    const DrawnBox& second = pages[0].Frames[1];
    for (const DrawnBox& bar : pages[0].Bars)
        if (bar.X >= second.X && bar.X + bar.Width <= second.X + second.Width &&
            bar.Y >= second.Y && bar.Y + bar.Height <= second.Y + second.Height)
            ++inSecond;
    EXPECT_EQ(inSecond, 22u);
    std::string texts;
    for (const DrawnText& text : pages[1].Texts)
        texts += text.Text + "|";
    EXPECT_NE(texts.find("COFFEE 500G|4.50|9.00 / kg|"), std::string::npos) << texts;
    // Part of the EAN-13's digits is printed as text along with the bars.
    EXPECT_NE(texts.find("006381"), std::string::npos) << texts;
    std::string first;
    for (const DrawnText& text : pages[0].Texts)
        first += text.Text + "|";
    // A code that is not an EAN gets no bars; it is printed in brackets with "no EAN".
    EXPECT_NE(first.find("[12345] no EAN"), std::string::npos);
}

// However dense the grid, no bar is narrower than a scanner's least module
// (0.264 mm) and every bar stays inside its label.
TEST(ShelfLabels, BarsNeverGoBelowTheLeastModule) {
    // Each grid is tried with and without a unit-price line, since that line takes room from the
    // bars.
    struct Case {
        const char* layout;
        const char* unitPrice;
    } cases[] = {{"3x8", "9.00 / kg"}, {"4x10", ""}, {"4x10", "9.00 / kg"}, {"3x8", ""}};
    for (const Case& c : cases) {
        const std::vector<LabelArticle> labels(
            2, {"COFFEE 500G", "4.50", c.unitPrice, "4006381333931", true});
        const auto pages =
            LayOutLabels(labels, std::get<LabelLayout>(LabelLayout::Parse(c.layout, 8)));
        ASSERT_EQ(pages.size(), 1u);
        // Two EAN-13 labels make 60 bars; the first 30 are checked against the first frame.
        EXPECT_EQ(pages[0].Bars.size(), 60u) << c.layout << " " << c.unitPrice;
        const DrawnBox& frame = pages[0].Frames[0];
        for (std::size_t n = 0; n < 30 && n < pages[0].Bars.size(); ++n) {
            const DrawnBox& bar = pages[0].Bars[n];
            // 1e-9 allows for floating-point error in the computed module width.
            EXPECT_GE(bar.Width, 0.264 - 1e-9) << c.layout << " " << c.unitPrice;
            EXPECT_TRUE(bar.X >= frame.X && bar.X + bar.Width <= frame.X + frame.Width &&
                        bar.Y >= frame.Y && bar.Y + bar.Height <= frame.Y + frame.Height)
                << c.layout;
        }
    }
}

// A name is cut where the bold font's real widths reach the label's edge:
// capitals W are 0.944 em wide, a lower-case i 0.278 em.
TEST(ShelfLabels, ANameIsCutToTheLabelsWidth) {
    // 30 W's and 90 i's are both too wide for a 3x8 label, so each name must be cut.
    const std::vector<LabelArticle> labels = {{std::string(30, 'W'), "1.00", "", "12345", false},
                                              {std::string(90, 'i'), "1.00", "", "12345", false}};
    const auto pages = LayOutLabels(labels, std::get<LabelLayout>(LabelLayout::Parse("3x8", 8)));
    ASSERT_EQ(pages.size(), 1u);
    const DrawnBox& frame = pages[0].Frames[0];
    // Usable width is the frame width less a margin on each side of at most 2 mm, or a twentieth
    // of the width if that is smaller.
    const double inside = frame.Width - 2 * std::min(2.0, frame.Width / 20);
    const DrawnText& wide = pages[0].Texts[0];
    ASSERT_EQ(wide.Text.substr(0, 3), "WWW");
    // Points to millimetres: one em is SizePt/72 inches, times 25.4 mm.
    const double mmPerEm = wide.SizePt * 25.4 / 72;
    EXPECT_LE(static_cast<double>(wide.Text.size()) * 0.944 * mmPerEm, inside);
    // The cut is tight: one more W would overrun the usable width.
    EXPECT_GT(static_cast<double>(wide.Text.size() + 1) * 0.944 * mmPerEm, inside);
    std::string narrow;
    for (const DrawnText& text : pages[0].Texts)
        if (text.Text.starts_with("iii")) narrow = text.Text;
    EXPECT_LE(static_cast<double>(narrow.size()) * 0.278 * mmPerEm, inside);
    // The cut text fits, and adding one more i would overrun.
    EXPECT_GT(static_cast<double>(narrow.size()) * 0.278 * mmPerEm, inside - 0.278 * mmPerEm);
}

TEST_F(TransferFixture, LabelsOfTableRowsReadBackFromThePdf) {
    TableShape shape;
    shape.codePage = 0x02; // IBM850
    WriteTable({{.code = "4006381333931", .name = "CAF\x90 500G", .price = "450"},
                {.code = "777", .name = "LOOSE (BULK)", .price = "1999"}},
               shape);
    auto table = Open();
    ASSERT_TRUE(table);
    // The IBM850 name comes back as UTF-8, 450 becomes "4.50", the unit price comes from "500G",
    // and the valid code is marked as an EAN.
    const LabelArticle coffee = LabelFor(*table, 0, 2, true);
    EXPECT_EQ(coffee.Name, "CAF\xC3\x89 500G");
    EXPECT_EQ(coffee.Price, "4.50");
    EXPECT_EQ(coffee.UnitPrice, "9.00 / kg");
    EXPECT_TRUE(coffee.Ean);
    const LabelArticle loose = LabelFor(*table, 1, 2, false);
    EXPECT_EQ(loose.Price, "19.99");
    EXPECT_FALSE(loose.Ean);

    const std::string pdf = LabelsPdf(
        LayOutLabels({coffee, loose}, std::get<LabelLayout>(LabelLayout::Parse("3x8", 8))));
    ASSERT_TRUE(pdf.starts_with("%PDF-1.4"));
    // pdftotext is needed to read the text back; without it the test is skipped rather than
    // failed.
    if (!std::filesystem::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "no pdftotext";
    folder.Write("labels.pdf", pdf);
    // "-" sends the text to standard output, and 2>&1 folds the tool's errors into the captured
    // text so a failure shows them.
    const std::string command = "pdftotext " + folder.File("labels.pdf") + " - 2>&1";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        // Reads until fread returns 0 at end of output.
        while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            text.append(buffer, got);
        ::pclose(pipe);
    }
    for (const char* expected :
         {"CAF\xC3\x89 500G", "4.50", "9.00 / kg", "LOOSE (BULK)", "19.99", "[777] no EAN"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
}

} // namespace
