/*
 * Drives the target-selection dialog through a running station with registers 2 and 5 on line,
 * checking which registers are enabled and ticked, which variant and fields appear, and what
 * confirming or cancelling leaves behind. Read requests go through ChooseTargetsForRead and open
 * single-choice radio buttons. Write requests first set the station's next command through
 * StationInternals, then call ShowWriteSelection, which opens check boxes. Each test ends with
 * ConfirmSelection or CancelSelection and then reads the dialog's selectedEcr, firstSelectedEcr
 * and targetsChosen, and the station's pending command and menus.
 */
#include "StationFixture.h"
#include "StationInternals.h"

#include <gtest/gtest.h>

namespace {

// Registers 2 and 5 on line, as in the dialog's usual cases.
class Selection : public StationFixture {
  protected:
    void SetUp() override {
        StationFixture::SetUp();
        // Ports.txt must be in the folder before StartStation. BringOnline then puts registers 2
        // and 5 on line, and the first test shows every other register staying disabled.
        folder.Write("Ports.txt", "9600 a\r\n9600 b\r\n9600 c\r\n9600 d\r\n9600 e\r\n");
        StartStation();
        BringOnline(2);
        BringOnline(5);
    }
    TargetSelection& dialog() { return station->selection(); }
    // Every register from 1 to EcrCount is checked, so a register ticked but not listed fails just
    // as a listed one left unticked does.
    void ExpectTicked(std::vector<int> ticked) {
        for (int ecr = 1; ecr <= EcrCount; ++ecr) {
            const bool expected = std::find(ticked.begin(), ticked.end(), ecr) != ticked.end();
            EXPECT_EQ(dialog().Ticked(ecr), expected) << "register " << ecr;
        }
    }
};

// Register 2 is ticked because it is the lowest on-line number, and a read needs no password.
TEST_F(Selection, ReadVariantChoosesTheLowestOnLineRegister) {
    station->ChooseTargetsForRead(Command::GetPlu);
    ASSERT_TRUE(dialog().Visible());
    EXPECT_EQ(dialog().CurrentVariant(), TargetSelection::Variant::RadioButtons);
    ExpectTicked({2});
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        EXPECT_EQ(dialog().Enabled(ecr), ecr == 2 || ecr == 5) << ecr;
    EXPECT_FALSE(dialog().PasswordShown());

    // A confirmed read keeps only register 2 selected and leaves targetsChosen false. While GetPlu
    // waits, Abort is enabled and Get Data is disabled.
    station->ConfirmSelection();
    EXPECT_FALSE(dialog().Visible());
    EXPECT_TRUE(dialog().selectedEcr[2]);
    EXPECT_FALSE(dialog().selectedEcr[5]);
    EXPECT_EQ(dialog().firstSelectedEcr, 2);
    EXPECT_FALSE(dialog().targetsChosen);
    EXPECT_EQ(station->PendingCommand(), Command::GetPlu);
    EXPECT_TRUE(station->menus().AbortEnabled());
    EXPECT_FALSE(station->menus().GetDataEnabled());
}

TEST_F(Selection, RadioButtonsKeepOneChoiceAndOffLineOnesCannotBeTicked) {
    station->ChooseTargetsForRead(Command::GetDepartments);
    dialog().SetTicked(5, true);
    ExpectTicked({5});
    // Register 3 is off line, so ticking it changes nothing and register 5 keeps the only tick.
    dialog().SetTicked(3, true);
    ExpectTicked({5});
    station->ConfirmSelection();
    EXPECT_EQ(dialog().firstSelectedEcr, 5);
}

TEST_F(Selection, WriteVariantTicksOnLineRegistersAndWantsAPassword) {
    // The write variant takes its command from the station's next command, which is set here
    // directly before the dialog opens.
    StationInternals::Of(*station).commands.nextCommand = 4006;
    dialog().ShowWriteSelection(true, false, station->onlineEcr());
    EXPECT_EQ(dialog().CurrentVariant(), TargetSelection::Variant::CheckBoxes);
    ExpectTicked({2, 5});
    EXPECT_TRUE(dialog().PasswordShown());
    EXPECT_FALSE(dialog().ServiceCodeShown());
    EXPECT_FALSE(dialog().OkEnabled());

    // A lone "0" is enough to enable OK but stores an empty password. Other entries are stored
    // with a trailing "=", and input past nine characters is cut first, so "12345678901" is stored
    // as "123456789=".
    dialog().EnterPassword("0");
    EXPECT_TRUE(dialog().OkEnabled());
    EXPECT_EQ(station->image().Credentials.Password, "");
    dialog().EnterPassword("1234");
    EXPECT_EQ(station->image().Credentials.Password, "1234=");
    dialog().EnterPassword("12345678901"); // the field takes 9
    EXPECT_EQ(dialog().PasswordField(), "123456789");
    EXPECT_EQ(station->image().Credentials.Password, "123456789=");

    // Unlike a read, a confirmed write sets targetsChosen, and the command set before opening
    // becomes the pending one.
    station->ConfirmSelection();
    EXPECT_TRUE(dialog().targetsChosen);
    EXPECT_EQ(dialog().firstSelectedEcr, 2);
    EXPECT_EQ(station->PendingCommand(), 4006);
}

TEST_F(Selection, ServiceCodeFieldShowsTheStoredCodeAndTakesLowSixteenBits) {
    dialog().ShowWriteSelection(true, true, station->onlineEcr());
    EXPECT_TRUE(dialog().ServiceCodeShown());
    EXPECT_EQ(dialog().ServiceField(), "0");
    struct Case {
        const char* text;
        uint16_t code;
    };
    // "73184" keeps its low sixteen bits, 73184 - 65536 = 7648, and "-1" wraps to 65535. An empty
    // field and one that is not wholly a number both give 0.
    for (const Case c : {Case{"73184", 73184 & 0xFFFF}, Case{"12", 12}, Case{"", 0}, Case{"1a", 0},
                         Case{"-1", 65535}}) {
        dialog().EnterService(c.text);
        EXPECT_EQ(station->image().Credentials.ServiceCode, c.code) << c.text;
    }
}

TEST_F(Selection, AnotherCommandWhileOpenKeepsTheVariantFirstOpened) {
    station->ChooseTargetsForRead(Command::GetPlu);
    // Asking for the write selection while the read one is still showing keeps radio buttons and
    // no password field, yet the newer command is the one queued.
    StationInternals::Of(*station).commands.nextCommand = 4003;
    dialog().ShowWriteSelection(true, false, station->onlineEcr());
    EXPECT_EQ(dialog().CurrentVariant(), TargetSelection::Variant::RadioButtons);
    EXPECT_FALSE(dialog().PasswordShown());
    station->ConfirmSelection();
    EXPECT_EQ(station->PendingCommand(), 4003);
    EXPECT_EQ(dialog().firstSelectedEcr, 2);
    EXPECT_FALSE(dialog().selectedEcr[5]);
}

TEST_F(Selection, OkWithNothingTickedQueuesButLeavesTheMenusAlone) {
    StationInternals::Of(*station).commands.nextCommand = 4006;
    dialog().ShowWriteSelection(false, false, station->onlineEcr());
    // With both ticks cleared, OK still queues the command, but firstSelectedEcr stays 0,
    // targetsChosen stays false and Get Data remains enabled.
    dialog().SetTicked(2, false);
    dialog().SetTicked(5, false);
    station->ConfirmSelection();
    EXPECT_EQ(station->PendingCommand(), 4006);
    EXPECT_EQ(dialog().firstSelectedEcr, 0);
    EXPECT_FALSE(dialog().targetsChosen);
    EXPECT_TRUE(station->menus().GetDataEnabled());
}

TEST_F(Selection, CancelLeavesNoCommandAndNoTargets) {
    // One read is confirmed and dispatched first, so the station has already run a command before
    // the second read is cancelled.
    station->ChooseTargetsForRead(Command::GetPlu);
    station->ConfirmSelection();
    station->DispatchCommand();
    station->ChooseTargetsForRead(Command::GetAllData);
    station->CancelSelection();
    EXPECT_FALSE(station->CommandPending());
    EXPECT_EQ(station->NextCommand(), 0);
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        EXPECT_FALSE(dialog().selectedEcr[ecr]);
}

TEST_F(Selection, WithNoRegisterOnLineNothingCanBeChosen) {
    // Letting six seconds pass takes register 2 off line, which the ASSERT confirms before the
    // test relies on it.
    Seconds(6);
    ASSERT_FALSE(station->Online(2));
    station->ChooseTargetsForRead(Command::GetPlu);
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        EXPECT_FALSE(dialog().Enabled(ecr));
        EXPECT_FALSE(dialog().Ticked(ecr));
    }
    // Confirming with no register available still queues GetPlu, but dispatching it starts no dump
    // and adds no requests.
    station->ConfirmSelection();
    EXPECT_EQ(station->PendingCommand(), Command::GetPlu);
    station->DispatchCommand();
    EXPECT_FALSE(station->DumpActive());
    EXPECT_TRUE(station->requestList().Empty());
}

} // namespace
