/*
 * Checks the decoders that turn register dump bytes into PLU, department, tender, cashier and line
 * records. It also checks RecordCarry, which joins records split across blocks, and the all-zero
 * check for sales memory. Each record is built with DumpBytes at the offsets the decoders read:
 * text from 0, a flag byte at 11, then four-byte little-endian numbers. Text is decoded through
 * the identity table, so it comes back as written.
 */
#include "DumpBytes.h"
#include "IdentityTable.h"
#include "image/CashierRecord.h"
#include "image/CheckBlock.h"
#include "image/DepartmentRecord.h"
#include "image/LineRecord.h"
#include "image/PluRecord.h"
#include "image/RecordCarry.h"
#include "image/TenderRecord.h"

#include <gtest/gtest.h>

namespace {

// Built once for the whole file and only read by the tests.
const CharacterTable table = IdentityTable();

// Writes a PLU in its fixed-size record: the description from 0, flags at 11, then price, sold
// quantity and stock as four-byte numbers at 12, 16 and 20. Bar code bytes from 24 are left to the
// caller.
DumpBytes PluBytes(const std::string& descr, uint8_t flags, int32_t price, int32_t qty,
                   int32_t stock) {
    DumpBytes bytes(PluRecord::Size);
    bytes.Text(0, descr)
        .Byte(11, flags)
        .Number(12, price, 4)
        .Number(16, qty, 4)
        .Number(20, stock, 4);
    return bytes;
}

// Flags 0x13 give major department 3 from the low bits and single item from 0x10. The quantity
// 4500 reads as 4.5, three decimals, and the sold amount is 250 * 4.5 = 1125.
TEST(PluRecord, DecodesEveryField) {
    DumpBytes bytes = PluBytes("BREAD      ", 0x13, 250, 4500, -7);
    bytes.Bytes(24, {0x80, 0x12, 0x34, 0x56, 0x78, 0x90, 0x10});
    const PluRecord plu = DecodePluRecord(bytes.Data(), table);
    EXPECT_EQ(plu.Descr, "BREAD      ");
    EXPECT_EQ(plu.MajorDept, 3);
    EXPECT_TRUE(plu.SingleItem);
    EXPECT_FALSE(plu.OpenPrice);
    EXPECT_EQ(plu.Price(), 250);
    EXPECT_DOUBLE_EQ(plu.SoldQty(), 4.5);
    EXPECT_DOUBLE_EQ(plu.SoldAmount(), 1125.0);
    EXPECT_EQ(plu.Stock, -7);
    EXPECT_EQ(plu.BarCode, "8012345678901");
    EXPECT_FALSE(plu.EmptyApartFromStock());
}

// With flag 0x20 the price field holds the sold amount itself (1234). Price() reports 0 and the
// quantity is not used.
TEST(PluRecord, OpenPriceCarriesItsSoldAmountInThePriceField) {
    const PluRecord plu = DecodePluRecord(PluBytes("OPEN", 0x20, 1234, 3000, 0).Data(), table);
    EXPECT_TRUE(plu.OpenPrice);
    EXPECT_EQ(plu.Price(), 0);
    EXPECT_DOUBLE_EQ(plu.SoldAmount(), 1234.0);
}

// 2e9 * 2e9 / 1000 = 4e15 is far beyond 32 bits; the test expects it exactly as a double.
TEST(PluRecord, LargeSalesDoNotOverflow) {
    const PluRecord plu =
        DecodePluRecord(PluBytes("X", 0, 2000000000, 2000000000, 0).Data(), table);
    EXPECT_DOUBLE_EQ(plu.SoldAmount(), 4e15);
}

TEST(PluRecord, EmptyRecordIsRecognisedApartFromStock) {
    // Stock does not count when deciding whether a PLU is empty.
    EXPECT_TRUE(DecodePluRecord(PluBytes("", 0, 0, 0, 5).Data(), table).EmptyApartFromStock());
    // A description of blanks is register bytes 32, not an empty PLU.
    EXPECT_FALSE(DecodePluRecord(PluBytes(" ", 0, 0, 0, 0).Data(), table).EmptyApartFromStock());
}

// Only 64 or 192 bytes decode, into two or six records of 32 bytes. Every other size, including 0
// and sizes one byte off, gives no records.
TEST(PluRecord, BlocksOfTwoOrSixRecordsOnly) {
    const std::size_t sizes[] = {0, 32, 63, 64, 65, 96, 191, 192, 193, 224};
    for (std::size_t size : sizes) {
        const std::string data(size, 'A');
        const std::size_t expected = (size == 64 || size == 192) ? size / 32 : 0;
        EXPECT_EQ(DecodePluBlock(data, table).size(), expected) << size << " bytes";
    }
}

// Flag 0x1A gives VAT code 0x1A & 7 = 2 and single item from 0x10. The price 3e9 needs an unsigned
// read, the sold amount is signed, the count sits at 20 and the entry limit is the single byte at
// 31.
TEST(DepartmentRecord, DecodesEveryField) {
    DumpBytes bytes(DepartmentRecord::Size);
    bytes.Text(0, "FRUIT").Byte(11, 0x1A).Number(12, 3000000000LL, 4).Number(16, -500, 4);
    bytes.Number(20, 17, 4).Byte(31, 42);
    const DepartmentRecord department = DecodeDepartmentRecord(bytes.Data(), table);
    EXPECT_EQ(department.Descr.substr(0, 5), "FRUIT");
    EXPECT_EQ(department.VatCode, 2); // bits 0-2 only
    EXPECT_TRUE(department.SingleItem);
    EXPECT_EQ(department.Price, 3000000000u);
    EXPECT_EQ(department.SoldAmount, -500);
    EXPECT_EQ(department.SoldCount, 17u);
    EXPECT_EQ(department.EntryLimit, 42);
}

TEST(TenderRecord, DecodesEveryField) {
    DumpBytes bytes(TenderRecord::Size);
    // decimals 2, rate decimals 5, foreign
    bytes.Text(0, "USD").Byte(11, 0x02 | (5 << 2) | 0x20).Number(12, 108530, 4);
    const TenderRecord tender = DecodeTenderRecord(bytes.Data(), table);
    EXPECT_EQ(tender.Descr.substr(0, 3), "USD");
    EXPECT_EQ(tender.Decimals, 2);
    EXPECT_EQ(tender.RateDecimals, 5);
    EXPECT_TRUE(tender.ForeignCurrency);
    EXPECT_EQ(tender.ExchangeRate, 108530u);
}

struct CashierCase {
    int nameLen;
    int currencies;
    std::size_t size;
    std::vector<int> slots;
};

// A cashier is its name followed by six-byte amounts, so the size is nameLen + 6 * slots. Without
// currencies there are six slots, 1 and 8 to 12. With currencies slot 0 is added and more slots
// follow 12: 3 currencies give 8 slots and 8 give 13. The amounts start at -900 so the sign of the
// six-byte read is tested.
TEST(CashierRecord, LayoutFollowsNameLengthAndCurrencies) {
    const CashierCase cases[] = {
        {20, 0, 20 + 36, {1, 8, 9, 10, 11, 12}},
        {14, 3, 14 + 48, {1, 0, 8, 9, 10, 11, 12, 13}},
        {12, 8, 12 + 78, {1, 0, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(CashierRecord::SizeFor(c.nameLen, c.currencies), c.size);
        DumpBytes bytes(c.size);
        bytes.Text(0, "MARIA");
        for (std::size_t i = 0; i < c.slots.size(); ++i)
            bytes.Number(static_cast<std::size_t>(c.nameLen) + 6 * i,
                         100 * (static_cast<int64_t>(i) + 1) - 1000, 6);
        const CashierRecord cashier =
            DecodeCashierRecord(bytes.Data(), c.nameLen, c.currencies, table);
        EXPECT_EQ(cashier.Name.size(), static_cast<std::size_t>(c.nameLen));
        EXPECT_EQ(cashier.Name.substr(0, 5), "MARIA");
        ASSERT_EQ(cashier.Amounts.size(), c.slots.size());
        for (std::size_t i = 0; i < c.slots.size(); ++i) {
            EXPECT_EQ(cashier.Amounts[i].Slot, c.slots[i]);
            EXPECT_EQ(cashier.Amounts[i].Value, 100 * (static_cast<int64_t>(i) + 1) - 1000);
        }
    }
}

TEST(CashierRecord, LongNamesAreCutToTwentyCharacters) {
    // A 24-character name area is read whole, but the name is kept to its first 20 characters.
    const std::string record = std::string(24, 'N') + std::string(36, '\0');
    EXPECT_EQ(DecodeCashierRecord(record, 24, 0, table).Name, std::string(20, 'N'));
}

TEST(LineRecords, SizesAndText) {
    // A header record is as long as a line and a message record is one byte longer. Line text is
    // the first 12 characters.
    EXPECT_EQ(HeaderRecordSize(18), 18u);
    EXPECT_EQ(MessageRecordSize(18), 19u);
    EXPECT_EQ(DecodeLineRecord("THANK YOU!  x", 12, table), "THANK YOU!  ");
}

// 108 bytes arrive in blocks of 40, 40 and 28. The first block gives two records and carries 4
// bytes. The second gives 4 + 40 = 44 bytes, two records and 8 carried. The third gives 8 + 28 =
// 36 bytes, exactly two records.
TEST(RecordCarry, RecordsSplitBetweenBlocksAreJoined) {
    // Header dump of 6 records of 18 bytes in blocks of 40, 40 and 28 bytes.
    std::string dump;
    for (char c = 'a'; c < 'g'; ++c)
        dump += std::string(18, c);
    RecordCarry carry;
    std::vector<std::string> records;
    for (std::string_view block :
         {std::string_view(dump).substr(0, 40), std::string_view(dump).substr(40, 40),
          std::string_view(dump).substr(80)}) {
        for (auto& record : carry.TakeRecords(block, 18))
            records.push_back(record);
    }
    ASSERT_EQ(records.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(records[i], std::string(18, static_cast<char>('a' + i)));
    EXPECT_TRUE(carry.Tail().empty());
}

TEST(RecordCarry, TailWaitsForTheNextBlockAndCanBeDropped) {
    RecordCarry carry;
    // "12345" in records of 4 gives "1234" and keeps "5". Clear drops the kept byte, so the next
    // block starts a fresh record.
    EXPECT_TRUE(carry.TakeRecords("12345", 4).size() == 1);
    EXPECT_EQ(carry.Tail(), "5");
    carry.Clear();
    const auto records = carry.TakeRecords("abcd", 4);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], "abcd");
}

TEST(RecordCarry, ZeroRecordSizeYieldsNothingAndDoesNotHang) {
    RecordCarry carry;
    // A zero record size gives no records and keeps no tail.
    EXPECT_TRUE(carry.TakeRecords("abc", 0).empty());
    EXPECT_TRUE(carry.Tail().empty());
}

TEST(CheckBlock, OnlyAllZeroMeansClear) {
    // Only all-zero data counts as clear, and empty data counts as clear too.
    EXPECT_TRUE(SalesMemoryClear(std::string(500, '\0')));
    EXPECT_TRUE(SalesMemoryClear(""));
    std::string data(500, '\0');
    data[499] = 1;
    EXPECT_FALSE(SalesMemoryClear(data));
}

} // namespace
