#include "StationFixture.h"

#include "engine/CommandCode.h"
#include "engine/PortLinks.h"
#include "engine/ReaderPhase.h"

#include "VemoInterf.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

// A register whose USB-serial adapter is pulled out: the link tells of the
// hang-up once (result -1 with the register's channel); the station closes
// that link and opens the same port name again every two seconds, without a
// word, until the adapter is back.
class Reconnect : public StationFixture {
  protected:
    void SetUp() override {
        StationFixture::SetUp();
        StartStation();
        BringOnline(1);
        BringOnline(2);
    }

    void HangUp(int ecr) { Deliver(ecr, "", ECR_RESULT_FAILED); }

    // Tries of the port since the test began.
    long OpensOf(const std::string& port) const {
        return std::count_if(link.opens.begin(), link.opens.end(),
                             [&](const auto& open) { return open.port == port; });
    }

    // Moves the clock on and turns the main loop once.
    void After(std::chrono::milliseconds time) {
        clock.Advance(time);
        station->FastLoop();
    }

    std::string Status() const { return station->monitor().Line(MonitorLine::TransferStatus); }
};

TEST_F(Reconnect, AHungUpLinkIsClosedAndItsPortTriedEveryTwoSeconds) {
    link.opens.clear();
    link.failingPorts = {"/dev/ecr2"};
    HangUp(2);
    EXPECT_EQ(link.closes.back(), 2);
    EXPECT_FALSE(station->Online(2));
    EXPECT_TRUE(station->Online(1));
    EXPECT_EQ(Status(), "2 disconnected");

    After(1999ms);
    EXPECT_EQ(OpensOf("/dev/ecr2"), 0);
    After(1ms);
    EXPECT_EQ(OpensOf("/dev/ecr2"), 1);
    After(1s);
    EXPECT_EQ(OpensOf("/dev/ecr2"), 1);
    After(1s);
    EXPECT_EQ(OpensOf("/dev/ecr2"), 2);
    // Quietly: no box, and the status line keeps saying what happened.
    EXPECT_TRUE(ui.infos.empty());
    EXPECT_EQ(Status(), "2 disconnected");
    EXPECT_EQ(OpensOf("/dev/ecr1"), 0);

    link.failingPorts.clear();
    After(2s);
    ASSERT_EQ(OpensOf("/dev/ecr2"), 3);
    EXPECT_EQ(link.opens.back().channel, 2);
    EXPECT_EQ(link.opens.back().lineConfig, 9600);
    EXPECT_EQ(Status(), "2 reconnected");
    After(10s);
    EXPECT_EQ(OpensOf("/dev/ecr2"), 3);

    // Its sign of life is answered with the request to sign on, and its
    // identification brings it back on line.
    link.written.clear();
    Ready(2);
    EXPECT_EQ(WrittenTo(2), (std::vector<std::string>{"D113=="}));
    Deliver(2, "!TILL         05-0B   ");
    EXPECT_TRUE(station->Online(2));
}

TEST_F(Reconnect, AReadOnTheUnpluggedRegisterFailsAndTheOtherGoesOn) {
    auto& selection = station->selection();
    selection.selectedEcr.Fill(false);
    selection.selectedEcr[2] = true;
    selection.firstSelectedEcr = 2;
    station->QueueCommand(Command::GetDepartments);
    station->DispatchCommand();
    ASSERT_EQ(station->Context(2).transferState, ReaderPhase::Departments);
    Ready(2);
    HangUp(2);
    EXPECT_FALSE(station->DumpActive());
    EXPECT_EQ(station->Context(2).transferState, ReaderPhase::Idle);
    EXPECT_EQ(ui.infos, (std::vector<std::string>{"Error on ECR : 2. "}));
    Deliver(1, "cSTILL SERVED");
    ASSERT_EQ(station->receipts().Lines(1).size(), 1u);
    EXPECT_EQ(station->receipts().Lines(1).back().substr(0, 12), "STILL SERVED");
}

// The operator's own reopening of the ports (saving the ports form) opens
// every link from the file at once; a port that still fails is
// "NOT CONNECTED!" and tried again every two seconds from then on.
TEST_F(Reconnect, SavingThePortsOpensEveryPortAtOnce) {
    link.failingPorts = {"/dev/ecr2"};
    HangUp(2);
    After(1s);
    link.opens.clear();
    station->SelectBaudRates();
    station->SavePorts();
    EXPECT_EQ(OpensOf("/dev/ecr2"), 1);
    After(1999ms);
    EXPECT_EQ(OpensOf("/dev/ecr2"), 1);
    After(1ms);
    EXPECT_EQ(OpensOf("/dev/ecr2"), 2);
}

// An adapter not plugged in when the station starts: its port does not open,
// and is tried every two seconds, quietly, until it does; the register then
// signs on by itself.
TEST_F(StationFixture, APortMissingAtStartIsTriedUntilItOpens) {
    link.failingPorts = {"/dev/ecr2"};
    StartStation();
    auto opensOfEcr2 = [&] {
        return std::count_if(link.opens.begin(), link.opens.end(),
                             [](const auto& open) { return open.port == "/dev/ecr2"; });
    };
    const long atStart = opensOfEcr2();
    ASSERT_EQ(atStart, 1);
    for (int tries = 1; tries <= 3; ++tries) {
        clock.Advance(2s);
        station->FastLoop();
        EXPECT_EQ(opensOfEcr2(), atStart + tries);
    }
    EXPECT_TRUE(ui.infos.empty());
    link.failingPorts.clear();
    clock.Advance(2s);
    station->FastLoop();
    EXPECT_EQ(station->monitor().Line(MonitorLine::TransferStatus), "2 reconnected");
    EXPECT_TRUE(station->PortProblem(2).empty());
    clock.Advance(10s);
    station->FastLoop();
    EXPECT_EQ(opensOfEcr2(), atStart + 4);
    Deliver(2, "!TILL         05-0B   ");
    EXPECT_TRUE(station->Online(2));
}

} // namespace
