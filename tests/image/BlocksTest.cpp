/*
 * Tests that raw register dump bytes decode into option, type and totals blocks, and that those
 * blocks are then applied to a config image or summed into sales totals. DumpBytes starts as a
 * zero-filled buffer of the given size. Its chained Byte and Number calls write a value at an
 * offset, and Number takes a byte width. Option and totals blocks are checked field by field after
 * decoding. Type blocks are decoded and passed through ApplyTypeBlock, and the test inspects
 * EcrConfigImage::Model. Totals blocks are also summed into SalesTotals with AddTotalsBlock.
 */
#include "DumpBytes.h"
#include "EcrModelPrinter.h"
#include "image/EcrConfigImage.h"
#include "image/OptionBlock.h"
#include "image/SalesTotals.h"
#include "image/TotalsBlock.h"
#include "image/TypeBlock.h"

#include <gtest/gtest.h>

namespace {

// The third argument 3 asks for three VAT rates, read as 2-byte values from offset 104. The
// all-ones value written at 106 is expected back as 10000. The single byte 0x0C at offset 33 sets
// both IdleTimeOff and ClosingLine.
TEST(OptionBlock, FieldsAtTheirOffsets) {
    DumpBytes bytes(700);
    bytes.Byte(33, 0x0C).Number(104, 2000, 2).Number(106, -1, 2).Number(108, 400, 2);
    bytes.Number(248, -123456789, 6).Byte(294, 77).Byte(300, 3).Byte(641, 0x80).Byte(643, 12);
    bytes.Number(674, 0xA5C3, 2);
    const OptionBlock block = DecodeOptionBlock(bytes.Data(), 3);
    EXPECT_TRUE(block.IdleTimeOff);
    EXPECT_TRUE(block.ClosingLine);
    EXPECT_EQ(block.VatRates, (std::vector<int16_t>{2000, 10000, 400}));
    EXPECT_EQ(block.DailyNetTotal, -123456789);
    EXPECT_EQ(block.SetupByte, 77);
    EXPECT_EQ(block.AmountDecimals, 3);
    EXPECT_TRUE(block.Fiscal);
    EXPECT_EQ(block.EnabledCashiers, 12);
    EXPECT_EQ(block.PrinterOptions, 0xA5C3);
}

// Only 40 bytes are supplied, so fields past them, such as Fiscal at 641 and PrinterOptions at
// 674, are expected to read as zero. The requested count of 200 rates is held to 9.
TEST(OptionBlock, ShortDataReadsZerosAndVatCountIsBounded) {
    const OptionBlock block = DecodeOptionBlock(std::string(40, '\x08'), 200);
    EXPECT_EQ(block.VatRates.size(), 9u);
    EXPECT_FALSE(block.Fiscal);
    EXPECT_EQ(block.PrinterOptions, 0);
}

// Fourteen chunks of 192 bytes make 2688 bytes, and Gather must stop adding once MaxSize is
// reached.
TEST(OptionBlock, GatheringStopsAtTheBlockSize) {
    std::string gathered;
    for (int i = 0; i < 14; ++i)
        OptionBlock::Gather(gathered, std::string(192, 'x'));
    EXPECT_EQ(gathered.size(), OptionBlock::MaxSize);
}

// The table-size bytes at offsets 27 to 33 are written only when the block is at least 34 bytes
// long, so a 30-byte block stands for a type block without them.
DumpBytes TypeBytes(std::size_t size) {
    DumpBytes bytes(size);
    bytes.Byte(2, 6).Byte(15, 0x00).Byte(22, 0x42).Byte(23, 0x08).Number(24, 0xC000, 2);
    if (size >= 34)
        bytes.Byte(27, 12).Number(28, 2500, 2).Byte(30, 99).Byte(31, 7).Byte(32, 14).Byte(33, 4);
    return bytes;
}

// PluInUse starts at 3000 and is expected to drop to the decoded PLU count of 2500.
TEST(TypeBlock, FullBlockSetsTheModel) {
    EcrConfigImage image;
    image.PluInUse = 3000;
    ApplyTypeBlock(image, DecodeTypeBlock(TypeBytes(40).Data()), false);
    EcrModel expected;
    expected.VatCount = 6;
    expected.BarCodeEnabled = true;
    expected.EntryLimitEnabled = true;
    expected.OptionMask = 0xC000;
    expected.DeptCount = 12;
    expected.PluCount = 2500;
    expected.LineLen = 18;
    expected.HeaderLineCount = 7;
    expected.CashierNameLen = 14;
    expected.CurrencyCount = 3;
    expected.TotalKey = 'm';
    expected.CurrenciesEnabled = true;
    expected.SetFromTypeRead = true;
    EXPECT_EQ(image.Model, expected);
    EXPECT_EQ(image.PluInUse, 2500);
}

// Nine announced rates with bit 0x10 set in byte 15 are expected to give eight rates, with the bit
// kept in VatFlags.
TEST(TypeBlock, NineRatesWithBitFourGiveEight) {
    EcrConfigImage image;
    DumpBytes bytes = TypeBytes(40);
    bytes.Byte(2, 9).Byte(15, 0x10);
    ApplyTypeBlock(image, DecodeTypeBlock(bytes.Data()), false);
    EXPECT_EQ(image.Model.VatCount, 8);
    EXPECT_EQ(image.Model.VatFlags, 0x10);
}

// Each announced count outside 1 to 9 must be treated as nine rates.
TEST(TypeBlock, ZeroOrTooManyRatesCountAsNine) {
    for (uint8_t announced : {0, 10, 255}) {
        EcrConfigImage image;
        ApplyTypeBlock(image, DecodeTypeBlock(TypeBytes(40).Byte(2, announced).Data()), false);
        EXPECT_EQ(image.Model.VatCount, 9) << int(announced);
    }
}

// With the third argument true and no table-size bytes present, the table counts keep their
// earlier values. The currency fields are cleared, while TotalKey and the VAT count still come
// from the block.
TEST(TypeBlock, ShortBlockLeavesTheTableSizesAndClearsCurrencies) {
    EcrConfigImage image;
    image.Model.CurrencyCount = 4;
    image.Model.CurrenciesEnabled = true;
    const EcrModel before = image.Model;
    ApplyTypeBlock(image, DecodeTypeBlock(TypeBytes(30).Data()), true);
    EXPECT_EQ(image.Model.DeptCount, before.DeptCount);
    EXPECT_EQ(image.Model.PluCount, before.PluCount);
    EXPECT_EQ(image.Model.LineLen, before.LineLen);
    EXPECT_EQ(image.Model.HeaderLineCount, before.HeaderLineCount);
    EXPECT_EQ(image.Model.CurrencyCount, 0);
    EXPECT_FALSE(image.Model.CurrenciesEnabled);
    EXPECT_EQ(image.Model.TotalKey, 'm'); // ticked on the type form
    EXPECT_EQ(image.Model.VatCount, 6);
}

// Announced counts are clamped as follows: 40 departments become 16, 9000 PLUs become 3500, 12
// header lines become 8 and 20 currencies become 8.
TEST(TypeBlock, CountsBeyondTheTablesAreHeldAtTheTableSize) {
    EcrConfigImage image;
    DumpBytes bytes = TypeBytes(40);
    bytes.Byte(27, 40).Number(28, 9000, 2).Byte(31, 12).Byte(33, 20);
    ApplyTypeBlock(image, DecodeTypeBlock(bytes.Data()), false);
    EXPECT_EQ(image.Model.DeptCount, 16);
    EXPECT_EQ(image.Model.PluCount, 3500);
    EXPECT_EQ(image.Model.HeaderLineCount, 8);
    EXPECT_EQ(image.Model.CurrencyCount, 8);
}

// With no extra currencies, 6-byte amounts run from offset 82 and 2-byte counts from 106. The two
// tender amounts sit at 132 and 138, and the cash and tender counts sit at 144 to 148. The hourly
// table starts at 782 with 10-byte entries, so hour 23 lies at 782 + 23 × 10.
TEST(TotalsBlock, FieldsWithoutCurrencies) {
    DumpBytes bytes(1100);
    bytes.Number(82, 100, 6).Number(88, 200, 6).Number(94, -300, 6).Number(100, 400, 6);
    bytes.Number(106, 1, 2).Number(108, 2, 2).Number(110, 3, 2).Number(112, -4, 2);
    bytes.Number(114, 500, 6).Number(120, 600, 6).Number(126, 700, 6);
    bytes.Number(132, 800, 6).Number(138, 900, 6);                  // check, other tenders
    bytes.Number(144, 11, 2).Number(146, 12, 2).Number(148, 13, 2); // counts
    bytes.Number(782, 5, 4).Number(786, 1500, 6);                   // hour 0
    bytes.Number(782 + 230, 9, 4).Number(786 + 230, 7700, 6);       // hour 23
    const TotalsBlock block = DecodeTotalsBlock(bytes.Data(), 0);
    EXPECT_EQ(block.DiscountAmount, 100);
    EXPECT_EQ(block.VoidAmount, -300);
    EXPECT_EQ(block.RefundCount, -4);
    EXPECT_EQ(block.CashAmount, 700);
    EXPECT_EQ(block.TenderAmount, (std::vector<int64_t>{800, 900}));
    EXPECT_EQ(block.CashCount, 11);
    EXPECT_EQ(block.TenderCount, (std::vector<int16_t>{12, 13}));
    EXPECT_EQ(block.HourReceipts[0], 5);
    EXPECT_EQ(block.HourAmount[0], 1500);
    EXPECT_EQ(block.HourReceipts[23], 9);
    EXPECT_EQ(block.HourAmount[23], 7700);
}

// Three extra tenders put the amounts at 132, 138 and 144. This shifts the cash count to 150 and
// the tender counts to 152 to 156.
TEST(TotalsBlock, TenderCountsFollowTheTenderAmounts) {
    DumpBytes bytes(1100);
    for (int j = 1; j <= 3; ++j)
        bytes.Number(126 + 6 * static_cast<std::size_t>(j), 1000 * j, 6);
    bytes.Number(150, 40, 2);
    for (int j = 1; j <= 3; ++j)
        bytes.Number(150 + 2 * static_cast<std::size_t>(j), 40 + j, 2);
    const TotalsBlock block = DecodeTotalsBlock(bytes.Data(), 3);
    EXPECT_EQ(block.TenderAmount, (std::vector<int64_t>{1000, 2000, 3000}));
    EXPECT_EQ(block.CashCount, 40);
    EXPECT_EQ(block.TenderCount, (std::vector<int16_t>{41, 42, 43}));
}

// Adding the same block twice must double every total, for example the hour 9 amount written at
// 786 + 90 sums to 500.
TEST(TotalsBlock, TwoRegistersAddUp) {
    DumpBytes bytes(1100);
    bytes.Number(82, 100, 6).Number(106, 2, 2).Number(132, 50, 6).Number(786 + 10 * 9, 250, 6);
    const TotalsBlock block = DecodeTotalsBlock(bytes.Data(), 0);
    SalesTotals totals;
    AddTotalsBlock(totals, block);
    AddTotalsBlock(totals, block);
    EXPECT_DOUBLE_EQ(totals.DiscountAmount, 200);
    EXPECT_EQ(totals.DiscountCount, 4);
    EXPECT_DOUBLE_EQ(totals.TenderAmount[1], 100);
    EXPECT_DOUBLE_EQ(totals.HourAmount[9], 500);
}

} // namespace
