/*
 * Tests the command queue, the register list text, the byte log and the receipt monitor on their
 * own, without a running station. Only the receipt copy touches the disk, writing into a temporary
 * folder.
 */
#include "IdentityTable.h"
#include "StationFixture.h"

#include "engine/ByteLog.h"
#include "engine/CommandQueue.h"
#include "engine/ReceiptMonitor.h"
#include "image/CharacterTable.h"
#include "image/EcrListText.h"

#include <gtest/gtest.h>

namespace {

// The queue holds one code. 3004 overwrites 7002, one Take empties the slot, and queueing 0 clears
// a waiting code rather than queueing a zero.
TEST(CommandQueue, ANewCodeReplacesOneNotYetTakenAndZeroEmptiesTheSlot) {
    CommandQueue queue;
    queue.QueueCommand(7002);
    queue.QueueCommand(3004);
    EXPECT_EQ(queue.Take(), std::optional<CommandCode>(3004));
    EXPECT_FALSE(queue.Take().has_value());

    queue.QueueCommand(3004);
    queue.QueueCommand(0);
    EXPECT_FALSE(queue.Take().has_value());
}

// SetNextCommand does nothing while nextCommand is 0. Otherwise it queues that code and zeroes
// nextCommand. ResetNextCommand zeroes nextCommand and also drops the 3001 already waiting.
TEST(CommandQueue, NextCommandIsQueuedOnceAndResetForgetsIt) {
    CommandQueue queue;
    queue.SetNextCommand();
    EXPECT_FALSE(queue.HasPending());

    queue.nextCommand = 7007;
    queue.SetNextCommand();
    EXPECT_EQ(queue.nextCommand, 0);
    EXPECT_EQ(queue.Take(), std::optional<CommandCode>(7007));

    queue.nextCommand = 7002;
    queue.QueueCommand(3001);
    queue.ResetNextCommand();
    EXPECT_EQ(queue.nextCommand, 0);
    EXPECT_FALSE(queue.HasPending());
}

// The flagged register numbers follow the prefix, joined by ", ", and the list ends with ". ".
TEST(EcrListText, ListsTheFlaggedRegistersEndingInAFullStop) {
    EcrFlags flags;
    flags[1] = true;
    flags[3] = true;
    EXPECT_EQ(EcrListText(" ECR : ", flags), " ECR : 1, 3. ");
    flags[1] = false;
    flags[3] = false;
    flags[8] = true;
    EXPECT_EQ(EcrListText("Error on ECR : ", flags), "Error on ECR : 8. ");
}

// Nothing is kept while logging is disabled. Once enabled, a 20-byte message gives its caption
// plus two lines of eight bytes, and bytes 17 to 20 are not shown.
TEST(ByteLog, LogsTheFirstSixteenBytesEightALine) {
    ByteLog log;
    log.Log("Rx", "nothing while unticked");
    EXPECT_TRUE(log.Lines().empty());

    log.SetEnabled(true);
    log.Log("Rx", "ABCDEFGHIJKLMNOPQRST"); // 20 bytes
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[0], "Rx");
    EXPECT_EQ(log.Lines()[1], "41 42 43 44 45 46 47 48   \"ABCDEFGH\"");
    EXPECT_EQ(log.Lines()[2], "49 4A 4B 4C 4D 4E 4F 50   \"IJKLMNOP\"");

    // Three bytes still make a full-width line: the hex part is padded with spaces to eight
    // columns, and the quoted text shows the unprintable first byte as a dot and is padded to
    // eight characters.
    log.Log("Tx", std::string("\x05"
                              "2=",
                              3));
    ASSERT_EQ(log.Lines().size(), 5u);
    EXPECT_EQ(log.Lines()[4], "05 32 3D " + std::string(15, ' ') + "  \".2=     \"");
}

TEST(ByteLog, StartsAfreshPastItsLimitAndShowsTheLastFourteen) {
    ByteLog log;
    log.SetEnabled(true);
    for (std::size_t i = 0; i <= ByteLog::MaxLines; ++i)
        log.LogBytes("x");
    EXPECT_EQ(log.Lines().size(), ByteLog::MaxLines + 1);
    EXPECT_EQ(log.TopLine(), ByteLog::MaxLines + 1 - 14);
    log.LogBytes("y");
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.TopLine(), 0u);
}

// The first byte of each message is dropped and the rest is padded or cut to 24 characters.
// "bSHORT123" therefore shows as a blank line. Register 2 gets 19 lines in all, so the oldest
// ("TOTAL") is dropped and the blank line becomes the first of the 18 kept.
TEST(ReceiptMonitor, ShowsTwentyFourCharactersAndKeepsEighteenLines) {
    const CharacterTable table = IdentityTable();
    ReceiptMonitor monitor;
    monitor.ShowReceiptLine(2, "bTOTAL 12.50", table);
    ASSERT_EQ(monitor.Lines(2).size(), 1u);
    EXPECT_EQ(monitor.Lines(2).back(), "TOTAL 12.50" + std::string(13, ' '));

    monitor.ShowReceiptLine(2, "bSHORT123", table); // 9 bytes
    EXPECT_EQ(monitor.Lines(2).back(), std::string(24, ' '));

    for (int i = 3; i <= 19; ++i)
        monitor.ShowReceiptLine(2, "bLINE NUMBER " + std::to_string(i), table);
    EXPECT_EQ(monitor.Lines(2).size(), 18u);
    EXPECT_EQ(monitor.Lines(2).front(), std::string(24, ' '));
    EXPECT_TRUE(monitor.Lines(1).empty());

    // A longer message than the line keeps the line at 24 characters.
    monitor.ShowReceiptLine(3, "b" + std::string(40, 'Z'), table);
    EXPECT_EQ(monitor.Lines(3).back(), std::string(24, 'Z'));
}

// Only register 1's lines shown while saving is on reach the file, padded to 24 characters and
// ended with CR LF. The file's earlier content does not survive.
TEST(ReceiptMonitor, CopiesRegisterOnesReceiptsWhileTicked) {
    const CharacterTable table = IdentityTable();
    TempFolder folder;
    folder.Write("Scontrino.txt", "old receipts\r\n");
    ReceiptMonitor monitor;
    monitor.ShowReceiptLine(1, "bBEFORE TICKING", table);
    monitor.SetSaveReceipts(true, folder.File("Scontrino.txt"));
    monitor.ShowReceiptLine(1, "bMILK        1.50", table);
    monitor.ShowReceiptLine(2, "bOTHER REGISTER", table);
    monitor.SetSaveReceipts(false, folder.File("Scontrino.txt"));
    monitor.ShowReceiptLine(1, "bAFTER", table);
    EXPECT_EQ(folder.Read("Scontrino.txt"), "MILK        1.50" + std::string(8, ' ') + "\r\n");

    // A folder that cannot take the file: no copy, no complaint.
    monitor.SetSaveReceipts(true, folder.File("missing/Scontrino.txt"));
    monitor.ShowReceiptLine(1, "bSTILL SHOWN", table);
    EXPECT_EQ(monitor.Lines(1).back().substr(0, 11), "STILL SHOWN");
}

} // namespace
