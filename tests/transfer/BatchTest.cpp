/*
 * Tests the article table's batches. A CSV import is previewed against the table, then applied as
 * one batch framed by journal lines, with a batch record kept beside the table. A sale booked
 * between preview and apply is kept, while any other change to a row refuses the whole batch. Undo
 * takes the last batch back only while its rows are untouched, and each batch and its undo goes
 * into the audit log. The key follows a large batch and its undo. A batch stopped halfway is
 * completed at the next opening, and damaged or unjournaled batch records are refused. The table
 * is written and read through the fixture's helpers.
 */
#include "TransferFixture.h"

#include "transfer/TransferCommands.h"

#include "articles/BatchFile.h"
#include "audit/AuditEntry.h"
#include "audit/AuditTrail.h"

#include <regex>

namespace {

// Three articles at records 0 to 2; only MILK has a major department.
std::vector<Article> Shop() {
    return {{.code = "1001", .name = "MILK", .price = "150", .major = "2"},
            {.code = "2002", .name = "BREAD", .price = "230"},
            {.code = "3003", .name = "JAM", .price = "410"}};
}

// MILK gets a new price and stock and EGGS is new; of the three rows the tests expect one change
// and one addition.
const std::string Import = "BAR_CODE,NAME,PRICE,STOCK_QTY\n"
                           "1001,MILK,160,10\n"
                           "2002,BREAD,230,0\n"
                           "5005,EGGS,99,12\n";

// Keeps every line that lacks word, with its newline; a last line without one is kept too.
std::string Without(std::string text, const std::string& word) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        if (line.find(word) == std::string::npos) out += line;
        at = end;
    }
    return out;
}

// A refused batch is reported as a test failure and gives an empty outcome, so the test can carry
// on.
BatchOutcome Applied(ArticleTable& table, const ArticleBatch& batch) {
    auto outcome = table.ApplyBatch(batch);
    if (auto* error = std::get_if<FileError>(&outcome)) {
        ADD_FAILURE() << error->Describe();
        return {};
    }
    return std::get<BatchOutcome>(outcome);
}

class Batch : public TransferFixture {
  protected:
    // The import sets the stock, as after a stock take: its figures are
    // asked for.
    ChangePlan Preview(const ArticleTable& table, const std::string& csv) {
        // A preview that fails is reported the same way and gives an empty plan.
        auto plan = TryPreview(table, csv, Figures());
        if (auto* error = std::get_if<FileError>(&plan)) {
            ADD_FAILURE() << error->Describe();
            return {};
        }
        return std::get<ChangePlan>(std::move(plan));
    }
    std::string Field(uint32_t record, std::size_t field) const {
        return FieldOnDisk(FileBytes(), record, field);
    }
};

TEST_F(Batch, AllRowsGoInBetweenTwoJournalLines) {
    WriteTable(Shop());
    {
        auto table = Open();
        ASSERT_TRUE(table);
        const ChangePlan plan = Preview(*table, Import);
        const BatchOutcome outcome = Applied(*table, plan.Batch());
        EXPECT_EQ(outcome.Changed, 1u);
        EXPECT_EQ(outcome.Added, 1u);
        EXPECT_EQ(table->FindCode("5005"), 3u);
    }
    // The three records written plus EGGS.
    EXPECT_EQ(HeaderCount(FileBytes()), 4u);
    EXPECT_EQ(Field(0, PriceField), "160");
    EXPECT_EQ(Field(0, StockQtyField), "10.000");
    EXPECT_EQ(Field(3, NameField), "EGGS");
    EXPECT_EQ(Field(3, LinkField), "0");
    // The journal must be exactly a batch line, a batch-done line with the same id (the
    // backreference), and the close from the end of the block; rows=2 matches the one change and
    // the one addition.
    const std::regex framed(
        R"(\S+ batch id=(\S+) what=import rows=2\n\S+ batch-done id=\1\n\S+ close\n)");
    EXPECT_TRUE(std::regex_match(JournalText(), framed)) << JournalText();
    // The batch record stays after success; undo reads it.
    EXPECT_TRUE(folder.Exists("articles.dbf.batch"));
}

TEST_F(Batch, ASaleBetweenPreviewAndApplyIsKept) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    const ChangePlan plan = Preview(*table, Import);
    // Two of MILK sold at the old price of 150, hence 300 sold.
    ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(0, 2.0, 1)));
    const BatchOutcome outcome = Applied(*table, plan.Batch());
    EXPECT_EQ(outcome.SalesKept, 1u);
    EXPECT_EQ(Field(0, PriceField), "160");
    EXPECT_EQ(Field(0, StockQtyField), "8.000"); // the file's 10, less the 2 sold
    EXPECT_EQ(Field(0, SoldQtyField), "2.000");
    EXPECT_EQ(Field(0, SoldAmtField), "300");
}

TEST_F(Batch, AnyOtherChangeSincePreviewRefusesTheWholeBatch) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    const ChangePlan plan = Preview(*table, Import);
    RowEdit edit(0);
    edit.Set(PriceField, 155.0);
    // An empty result from Post: the price edit went through, so MILK differs from its preview.
    ASSERT_FALSE(table->Post(edit));
    const std::string before = FileBytes();
    auto outcome = table->ApplyBatch(plan.Batch());
    ASSERT_TRUE(std::holds_alternative<FileError>(outcome));
    EXPECT_NE(std::get<FileError>(outcome).Message.find("code 1001 changed since the preview"),
              std::string::npos);
    // Nothing of the batch is written: not the change to MILK, not the addition of EGGS.
    EXPECT_EQ(FileBytes(), before);
    EXPECT_FALSE(table->FindCode("5005"));
}

TEST_F(Batch, UndoTakesTheLastBatchBackWhileItsRowsAreUntouched) {
    WriteTable(Shop());
    const std::string original = FileBytes();
    auto table = Open();
    ASSERT_TRUE(table);
    Applied(*table, Preview(*table, Import).Batch());
    auto undone = table->UndoLastBatch();
    ASSERT_TRUE(std::holds_alternative<BatchOutcome>(undone))
        << std::get<FileError>(undone).Describe();
    EXPECT_EQ(std::get<BatchOutcome>(undone).Changed, 1u);
    EXPECT_EQ(std::get<BatchOutcome>(undone).Removed, 1u);
    // The added row stays as a deleted record: records are bookmarks.
    const std::string bytes = FileBytes();
    // The first record follows a 32-byte header, 11 field descriptors of 32 bytes and one
    // terminator byte, at 385; each record is 100 bytes, a deletion flag and then its fields.
    const std::size_t recordsAt = 32 + 32 * 11 + 1,
                      length = 1 + 14 + 20 + 8 + 3 + 1 + 1 + 10 * 3 + 14 + 8;
    // The three original rows are back byte for byte, and the fourth record's flag marks it
    // deleted.
    EXPECT_EQ(bytes.substr(recordsAt, 3 * length), original.substr(recordsAt, 3 * length));
    EXPECT_EQ(bytes[recordsAt + 3 * length], '*');
    EXPECT_FALSE(table->FindCode("5005"));
    EXPECT_EQ(table->FindCode("1001"), 0u);

    // A batch is undone once only.
    auto again = table->UndoLastBatch();
    ASSERT_TRUE(std::holds_alternative<FileError>(again));
    EXPECT_NE(std::get<FileError>(again).Message.find("already been undone"), std::string::npos);

    // A sale on a row of the batch: undoing would take the sale with it.
    Applied(*table, Preview(*table, Import).Batch());
    ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(0, 1.0, 1)));
    const std::string sold = FileBytes();
    auto refused = table->UndoLastBatch();
    ASSERT_TRUE(std::holds_alternative<FileError>(refused));
    EXPECT_NE(std::get<FileError>(refused).Message.find("code 1001 changed since"),
              std::string::npos)
        << std::get<FileError>(refused).Message;
    EXPECT_EQ(FileBytes(), sold);
}

// An import, a price change and an undo are each one entry in the audit
// log, under the action of what they change.
TEST_F(Batch, EachBatchAndItsUndoIsInTheAuditLog) {
    WriteTable(Shop());
    // A fixed time for the audit entries. The trail is installed for the whole process, so it is
    // taken out again before its log is read.
    AuditTrail trail(folder.Dir(), "vemo", [] { return std::time_t{1765620000}; });
    Audit::Install(&trail);
    auto table = Open();
    ASSERT_TRUE(table);
    Applied(*table, Preview(*table, Import).Batch());
    // A second preview of the same import, renamed, is logged under the price-batch action, and so
    // is the undo of it.
    ArticleBatch reprice = Preview(*table, Import).Batch();
    reprice.What = "reprice";
    Applied(*table, reprice);
    ASSERT_TRUE(std::holds_alternative<BatchOutcome>(table->UndoLastBatch()));
    Audit::Install(nullptr);
    const auto read = trail.Log().Read();
    ASSERT_TRUE(std::holds_alternative<std::vector<AuditEntry>>(read));
    std::vector<std::string> seen;
    for (const AuditEntry& entry : std::get<std::vector<AuditEntry>>(read))
        seen.push_back(entry.Action + ": " + entry.Details.substr(0, entry.Details.find(' ')));
    EXPECT_EQ(seen, (std::vector<std::string>{"import: import", "price-batch: reprice",
                                              "price-batch: undo"}));
}

TEST_F(Batch, TheKeyFollowsALargeBatchAndItsUndo) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    // JAM is renamed and 200 codes are added, 7000 to 7199 at records 3 to 202.
    std::string csv = "BAR_CODE,NAME\n3003,JAM2\n";
    for (int n = 0; n < 200; ++n)
        csv += std::to_string(7000 + n) + ",NEW\n";
    Applied(*table, Preview(*table, csv).Batch());
    EXPECT_EQ(table->FindCode("7199"), 202u);
    EXPECT_EQ(table->FindCode("3003"), 2u);
    ASSERT_TRUE(std::holds_alternative<BatchOutcome>(table->UndoLastBatch()));
    EXPECT_FALSE(table->FindCode("7000"));
    EXPECT_FALSE(table->FindCode("7199"));
    EXPECT_EQ(table->FindCode("3003"), 2u);
    // Undo takes the added codes out of the key and gives JAM back its name at the same record.
    EXPECT_EQ(table->Text(2, NameField), "JAM");
}

TEST_F(Batch, ABatchStoppedHalfwayIsCompletedAtTheNextOpening) {
    WriteTable(Shop());
    const std::string before = FileBytes();
    std::string after, journal;
    {
        auto table = Open();
        ASSERT_TRUE(table);
        Applied(*table, Preview(*table, Import).Batch());
        after = FileBytes();
        // The journal as if the stop came before batch-done was noted.
        journal = Without(JournalText(), "batch-done");
    }
    ASSERT_EQ(HeaderCount(after), 4u);
    // The table as a stop could leave it: untouched, the rows written but
    // not counted, one row written, everything written but not noted.
    std::string rowsNotCounted = after;
    // Bytes 4 to 7 of the header hold the record count; the original's count says three records
    // while all four are written.
    rowsNotCounted.replace(4, 4, before.substr(4, 4));
    std::string oneRow = before;
    const std::size_t first = 32 + 32 * 11 + 1;
    // The original file with only the first record, 100 bytes at 385, taken from the applied one.
    oneRow.replace(first, 100, after.substr(first, 100));
    // Each of the four stopped states must open with one notice, end with the applied file's
    // records and a count of four, and open a second time with no notice.
    for (const std::string& stopped : {before, rowsNotCounted, oneRow, after}) {
        folder.Write("articles.dbf", stopped);
        folder.Write("articles.dbf.journal", journal);
        {
            auto table = Open();
            ASSERT_TRUE(table);
            const auto notices = table->TakeNotices();
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_NE(notices[0].find("import stopped before it ended was completed"),
                      std::string::npos)
                << notices[0];
            EXPECT_EQ(table->FindCode("5005"), 3u);
        }
        // The 32-byte header is compared only through its record count.
        EXPECT_EQ(FileBytes().substr(32), after.substr(32));
        EXPECT_EQ(HeaderCount(FileBytes()), 4u);
        // Completed once: the next opening has nothing to do.
        auto table = Open();
        ASSERT_TRUE(table);
        EXPECT_TRUE(table->TakeNotices().empty());
    }
}

TEST_F(Batch, ADamagedRecordOfTheBatchIsRefused) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    Applied(*table, Preview(*table, Import).Batch());
    std::string record = folder.Read("articles.dbf.batch");
    // One flipped bit in the middle of the record must be caught when it is read, and undo must
    // refuse.
    record[record.size() / 2] ^= 1;
    folder.Write("articles.dbf.batch", record);
    auto read = ReadBatchRecord(table->BatchPath());
    ASSERT_TRUE(std::holds_alternative<FileError>(read));
    EXPECT_NE(std::get<FileError>(read).Message.find("damaged"), std::string::npos);
    EXPECT_TRUE(std::holds_alternative<FileError>(table->UndoLastBatch()));
}

// A stop between the batch's record and its journal line: the record
// stands beside the table, but the batch never began. Undo and the labels of
// the last batch must not take it for the last one.
TEST_F(Batch, ARecordTheJournalDoesNotNameIsNoBatch) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    Applied(*table, Preview(*table, Import).Batch());
    auto read = ReadBatchRecord(table->BatchPath());
    ASSERT_TRUE(std::holds_alternative<BatchRecord>(read));
    BatchRecord phantom = std::get<BatchRecord>(std::move(read));
    // The same rows under the id of a batch that never began.
    phantom.Id = "20260304T120001-phantom";
    // No error from the write: the record now names a batch the journal never began.
    ASSERT_EQ(WriteBatchRecord(table->BatchPath(), phantom), std::nullopt);
    const std::string before = FileBytes();

    auto undone = table->UndoLastBatch();
    ASSERT_TRUE(std::holds_alternative<FileError>(undone));
    EXPECT_NE(std::get<FileError>(undone).Message.find("stopped before it began"),
              std::string::npos)
        << std::get<FileError>(undone).Message;
    // The refusal leaves the table as it was, and the labels of the last batch give the same
    // reason.
    EXPECT_EQ(FileBytes(), before);
    auto last = LastBatchRecords(*table);
    ASSERT_TRUE(std::holds_alternative<std::string>(last));
    EXPECT_NE(std::get<std::string>(last).find("stopped before it began"), std::string::npos);
}

} // namespace
