#include "EcrModelPrinter.h"
#include "StationFixture.h"
#include "StationInternals.h"

#include "engine/CommandCode.h"
#include "engine/EcrLink.h"
#include "engine/ReaderPhase.h"

#include <VemoInterf.h>
#include <gtest/gtest.h>

namespace {

class Conversation : public StationFixture {
  protected:
    void SetUp() override {
        StationFixture::SetUp();
        StartStation();
    }
};

TEST_F(Conversation, IdentificationNamesTheRegisterAndSetsItsCodes) {
    station->image().Model.SetFromTypeRead = true;
    Deliver(3, "!SHOP\x01"
               "TILL  12 12-0B   "); // 25 bytes
    ASSERT_TRUE(station->Online(3));
    EXPECT_EQ(station->Context(3).ecrModelCode, "12");
    EXPECT_EQ(station->Context(3).ecrTypeCode, "0B");
    EXPECT_EQ(station->EcrName(3), "SHOPTILL  1");
    EXPECT_EQ(station->monitor().Line(MonitorLine::Ecr), "3: 0B-12");
    EXPECT_EQ(station->image().Model.ModelCode, "12");
    // A type read has set the model already: the sizes stay.
    EXPECT_EQ(station->image().Model.PluCount, 3500);
}

TEST_F(Conversation, AShortIdentificationIsIgnored) {
    Deliver(1, "!TILL 05-0B");
    EXPECT_FALSE(station->Online(1));
    EXPECT_TRUE(station->requestList().Empty());
}

TEST_F(Conversation, FirstIdentificationSetsModelDefaultsAndStartsTheTypeRead) {
    Deliver(1, "!TILL         05-1B   ");
    ASSERT_TRUE(station->Online(1));
    EXPECT_EQ(station->image().Model.DeptCount, 5);
    EXPECT_EQ(station->image().Model.PluCount, 1500);
    EXPECT_TRUE(station->DumpActive());
    EXPECT_EQ(station->Context(1).transferState, ReaderPhase::TypeOptions);
    EXPECT_EQ(station->Context(1).requestsTotal, 3);
    Ready(1);
    Ready(1);
    Ready(1);
    EXPECT_EQ(WrittenTo(1),
              (std::vector<std::string>{"\n924=73184=", "\n926=73184=", "\n931=73184="}));
}

TEST_F(Conversation, EachReadySendsTheNextRequestAndTheLastEmptiesTheList) {
    BringOnline(2);
    BringOnline(1);
    auto& state = StationInternals::Of(*station);
    state.requestList[1] = "first";
    state.requestList[2] = "second";
    state.requestList[3] = "third";
    state.ecr[2].requestsTotal = 3;
    Ready(1);
    EXPECT_TRUE(link.written.empty());
    Ready(2);
    Ready(2);
    EXPECT_EQ(station->Context(2).requestsSent, 2);
    Ready(2);
    EXPECT_EQ(WrittenTo(2), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(station->Context(2).requestsSent, 0);
    EXPECT_EQ(station->Context(2).requestsTotal, 0);
    EXPECT_TRUE(station->requestList().Empty());
    Ready(2);
    EXPECT_EQ(WrittenTo(2).size(), 3u);
}

TEST_F(Conversation, EmptyMessagesAreAskedForOnlyWhenSomethingWaits) {
    BringOnline(1);
    station->PollStep();
    // Registers 2 and 3 have open links but are not on line yet.
    EXPECT_EQ(link.readFlags.back(), 0x30);
    BringOnline(2);
    BringOnline(3);
    link.readFlags.clear();
    station->PollStep();
    EXPECT_EQ(link.readFlags.back(), 0x20);
    StationInternals::Of(*station).ecr[1].outMsg = "x";
    station->PollStep();
    EXPECT_EQ(link.readFlags.back(), 0x30);
}

TEST_F(Conversation, TheKeepAliveMarkerIsNeverSent) {
    BringOnline(1);
    Seconds(3);
    EXPECT_EQ(station->Context(1).outMsg, "!");
    Ready(1);
    EXPECT_TRUE(link.written.empty());
    EXPECT_TRUE(station->Online(1));
}

TEST_F(Conversation, ASilentRegisterGoesOffLineAfterFiveSeconds) {
    BringOnline(1);
    BringOnline(2);
    Seconds(4);
    Ready(2); // register 2 speaks, register 1 does not
    const uint64_t before = station->Changes().online;
    Seconds(1);
    EXPECT_FALSE(station->Online(1));
    EXPECT_TRUE(station->Online(2));
    EXPECT_NE(station->Changes().online, before);
    EXPECT_EQ(station->monitor().Line(MonitorLine::OnlineEcrs), " ECR : 2. ");
}

TEST_F(Conversation, ARegisterInAJobIsNotTimedOut) {
    BringOnline(1);
    StationInternals::Of(*station).ecr[1].transferState = ReaderPhase::Plu;
    Seconds(30);
    EXPECT_TRUE(station->Online(1));
}

TEST_F(Conversation, BuffersLineShowsEachRegistersRequests) {
    BringOnline(4);
    StationInternals::Of(*station).ecr[4].requestsTotal = 9;
    Seconds(1);
    EXPECT_EQ(station->monitor().Line(MonitorLine::Buffers),
              "Buffer for ECRs:   1: 0  2: 0  3: 0  4: 9  5: 0  6: 0  7: 0  8: 0");
    EXPECT_EQ(station->DateTimeText(), "12/12/26   10:00:00");
}

TEST_F(Conversation, ReceiptLinesFromOnLineRegistersOnly) {
    Deliver(2, "bNOT YET ON LINE");
    EXPECT_TRUE(station->receipts().Lines(2).empty());
    BringOnline(2);
    Deliver(2, "cTOTAL 12.50");
    ASSERT_EQ(station->receipts().Lines(2).size(), 1u);
    EXPECT_EQ(station->receipts().Lines(2).back(), "TOTAL 12.50" + std::string(13, ' '));
}

TEST_F(Conversation, KeysOfAnOnLineRegisterShowOnTheInputLine) {
    BringOnline(2);
    Deliver(2, "12345I");
    EXPECT_EQ(station->monitor().Line(MonitorLine::Input), "12345I");
    EXPECT_EQ(station->monitor().Line(MonitorLine::Ecr).substr(0, 1), "2");
}

TEST_F(Conversation, AnOffLineRegisterIsAskedToSignOnAtItsNextReady) {
    Deliver(4, "12345I");
    EXPECT_EQ(station->monitor().Line(MonitorLine::Handshake), "12345I");
    EXPECT_EQ(station->monitor().Line(MonitorLine::Identification), "Smezzato");
    EXPECT_TRUE(link.written.empty());
    // Register 1 is served meanwhile.
    BringOnline(1);
    Ready(4);
    EXPECT_EQ(WrittenTo(4), (std::vector<std::string>{"D113=="}));
    EXPECT_FALSE(station->HandshakeActive());
}

TEST_F(Conversation, TheHandshakeGivesUpAfterThreeSeconds) {
    Deliver(4, "12345I");
    clock.Advance(std::chrono::milliseconds(2900));
    station->PollStep();
    EXPECT_TRUE(station->HandshakeActive());
    clock.Advance(std::chrono::milliseconds(200));
    station->PollStep();
    EXPECT_FALSE(station->HandshakeActive());
    EXPECT_TRUE(station->Context(4).outMsg.empty());
    // Its next sign of life, later, is asked to sign on after all.
    Ready(4);
    EXPECT_EQ(WrittenTo(4), (std::vector<std::string>{"D113=="}));
}

TEST_F(Conversation, AnOffLineRegistersSignOfLifeIsAskedToSignOn) {
    Ready(2);
    EXPECT_EQ(WrittenTo(2), (std::vector<std::string>{"D113=="}));
    // Not again at every CR: a register that does not answer is not flooded.
    clock.Advance(std::chrono::seconds(1));
    Ready(2);
    EXPECT_EQ(WrittenTo(2).size(), 1u);
    clock.Advance(std::chrono::seconds(2));
    Ready(2);
    EXPECT_EQ(WrittenTo(2).size(), 2u);
    station->image().Model.SetFromTypeRead = true; // no type read to follow
    std::string ident = "!TILL";
    ident.resize(13, ' ');
    Deliver(2, ident + " 05-0B   ");
    EXPECT_TRUE(station->Online(2));
    clock.Advance(std::chrono::seconds(4));
    Ready(2);
    EXPECT_EQ(WrittenTo(2).size(), 2u);
}

// A register that signed on and only fell quiet for a while is still in its
// sale: its keys are the sale's, not a broken conversation.
TEST_F(Conversation, KeysOfARegisterBackFromSilenceReachTheSale) {
    BringOnline(1);
    Seconds(6);
    ASSERT_FALSE(station->Online(1));
    link.written.clear();
    Deliver(1, "12345I");
    EXPECT_TRUE(station->Online(1));
    EXPECT_FALSE(station->HandshakeActive());
    EXPECT_EQ(station->monitor().Line(MonitorLine::Input), "12345I");
    // Its text ending in '!' still asks it to sign on.
    Seconds(6);
    Deliver(1, "12!");
    EXPECT_TRUE(station->HandshakeActive());
}

// A register switched off and on in the middle of a read signs on again; the
// request it had is gone, and the read would wait for it for ever.
TEST_F(Conversation, ASignOnEndsTheRegistersPartInARead) {
    BringOnline(2);
    station->ChooseTargetsForRead(Command::GetDepartments);
    station->selection().SetTicked(2, true);
    station->ConfirmSelection();
    station->DispatchCommand();
    ASSERT_EQ(station->Context(2).transferState, ReaderPhase::Departments);
    Ready(2);
    Ready(2); // both requests are out; the register is switched off and on
    BringOnline(2);
    EXPECT_EQ(station->Context(2).transferState, ReaderPhase::Idle);
    EXPECT_FALSE(station->DumpActive());
    EXPECT_EQ(ui.infos, (std::vector<std::string>{"Error on ECR : 2. "}));
}

// Switched on, a register has no item of before for its void key; asked to
// sign on after a broken message, it still shows its receipt.
TEST_F(Conversation, OnlyAnUnaskedSignOnForgetsTheLastItem) {
    BringOnline(1);
    StationInternals::Of(*station).ecr[1].sale.itemShown = true;
    BringOnline(1);
    EXPECT_FALSE(station->Context(1).sale.itemShown);

    StationInternals::Of(*station).ecr[1].sale.itemShown = true;
    Deliver(1, "12!"); // a broken message: asked to sign on at its next ready
    Ready(1);
    ASSERT_EQ(WrittenTo(1).back(), "D113==");
    BringOnline(1);
    EXPECT_TRUE(station->Context(1).sale.itemShown);
}

// Switched off in the middle of a line and on again at once: the link gives
// the start of the line and the identification as one line. The keys are
// gone with the register's power; sent back, they made it sell on a key it
// found inside the name.
TEST_F(Conversation, AnIdentificationAfterTheStartOfABrokenLineIsASignOn) {
    BringOnline(1);
    StationInternals::Of(*station).ecr[1].sale.itemShown = true;
    link.written.clear();
    Deliver(1, "2*1!TILL 1       05-0B   ");
    EXPECT_TRUE(WrittenTo(1).empty());
    EXPECT_EQ(station->monitor().Line(MonitorLine::Identification), "!TILL 1       05-0B   ");
    EXPECT_FALSE(station->Context(1).sale.itemShown) << "a register switched on has no last item";
    // A line with a '!' that is no identification stays the keys it was.
    Deliver(1, "12!");
    Ready(1);
    ASSERT_FALSE(WrittenTo(1).empty());
    EXPECT_EQ(WrittenTo(1).back(), "D113==");
}

TEST_F(Conversation, AnEndsTheHandshakeWithoutASignOnRequest) {
    Deliver(4, "12345I");
    Deliver(4, "E");
    EXPECT_FALSE(station->HandshakeActive());
    Ready(4);
    EXPECT_TRUE(link.written.empty());
}

TEST_F(Conversation, RxAndTxAreLoggedWhileTicked) {
    BringOnline(1);
    station->SetLogRxTx(true);
    StationInternals::Of(*station).ecr[1].outMsg = "K";
    Ready(1);
    const auto& lines = station->byteLog().Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Rx");
    EXPECT_EQ(lines[1], "Tx");
    EXPECT_EQ(lines[2].substr(0, 3), "4B ");
    EXPECT_TRUE(station->Context(1).endsWithK);
    Deliver(1, "E");
    EXPECT_FALSE(station->Context(1).endsWithK);
    EXPECT_FALSE(station->failedEcr()[1]);
}

} // namespace

namespace {

TEST_F(Conversation, TheTimerSlowsDownOnlyWhileNothingIsGoingOn) {
    using std::chrono::milliseconds;
    BringOnline(1);
    clock.Advance(std::chrono::seconds(2));
    EXPECT_EQ(station->PollInterval(), milliseconds(100));
    Seconds(3); // the countdown's "!" waits seconds for its answer
    ASSERT_EQ(station->Context(1).outMsg, "!");
    EXPECT_EQ(station->PollInterval(), milliseconds(100));

    Deliver(1, "bRECEIPT LINE");
    EXPECT_EQ(station->PollInterval(), milliseconds(5));
    clock.Advance(std::chrono::milliseconds(150));
    EXPECT_EQ(station->PollInterval(), milliseconds(5));
    clock.Advance(std::chrono::milliseconds(100));
    EXPECT_EQ(station->PollInterval(), milliseconds(100));

    StationInternals::Of(*station).ecr[1].outMsg = "K";
    EXPECT_EQ(station->PollInterval(), milliseconds(5));
    Ready(1);
    clock.Advance(std::chrono::seconds(2));
    EXPECT_EQ(station->PollInterval(), milliseconds(100));

    Deliver(4, "12345I"); // a handshake waits for the register's CR
    clock.Advance(std::chrono::seconds(2));
    EXPECT_EQ(station->PollInterval(), milliseconds(5));
    clock.Advance(std::chrono::seconds(2));
    station->PollStep();
    EXPECT_EQ(station->PollInterval(), milliseconds(100));

    StationInternals::Of(*station).dumpActive = true;
    EXPECT_EQ(station->PollInterval(), milliseconds(5));
    StationInternals::Of(*station).progActive = true;
    EXPECT_EQ(station->PollInterval(), milliseconds(1));
}

} // namespace

// A text line cut short by a time-out still brings what came of it (a
// refusal letter the register could not finish); nothing else is invented.
TEST(LinkMessageOf, KeepsTheBytesOfTheResultsThatBringSome) {
    const struct {
        int32_t result;
        bool kept;
    } cases[] = {{ECR_RESULT_OK, true},       {ECR_RESULT_CUT, true},
                 {ECR_RESULT_MORE, true},     {ECR_RESULT_TIMEOUT, true},
                 {ECR_RESULT_NOTHING, false}, {ECR_RESULT_QUEUE_FULL, false},
                 {ECR_RESULT_FAILED, false}};
    const char buffer[] = "E";
    for (const auto& c : cases) {
        const LinkMessage message = LinkMessageOf(c.result, 3, buffer, 1);
        EXPECT_EQ(message.result, c.result);
        EXPECT_EQ(message.channel, 3);
        EXPECT_EQ(message.bytes, c.kept ? "E" : "") << c.result;
    }
}
