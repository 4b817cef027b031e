/*
 * Tests how the ports file is parsed and how baud rates map to form choices. It then follows a
 * started station opening, reopening and saving its ports, as recorded by the fixture's link.
 */
#include "StationFixture.h"

#include "engine/PortsConfig.h"

#include <gtest/gtest.h>

namespace {

// The rate is read up to the first space, and everything after it, that space included, is the
// port name. Registers with no line get 9600 and an empty name. PortToOpen removes every space,
// inner ones too.
TEST(PortsConfig, ReadsRateAndTheRestOfTheLineAsPortName) {
    PortsConfig ports;
    ports.LoadFromText("9600 COM1\r\n38400 COM2\r\n");
    EXPECT_EQ(ports.baudRates[1], 9600);
    EXPECT_EQ(ports.portNames[1], " COM1");
    EXPECT_EQ(ports.baudRates[2], 38400);
    EXPECT_EQ(ports.portNames[2], " COM2");
    for (int ecr = 3; ecr <= EcrCount; ++ecr) {
        EXPECT_EQ(ports.baudRates[static_cast<std::size_t>(ecr)], 9600);
        EXPECT_EQ(ports.portNames[static_cast<std::size_t>(ecr)], "");
    }
    EXPECT_EQ(PortsConfig::PortToOpen(" CO M1 "), "COM1");
}

// 1200, 4800, 9600 and 38400 map to choices 0 to 3. Rates with no choice, such as 2400 and 19200,
// show as choice 2, so their reverse mapping is not checked.
TEST(PortsConfig, FormChoicesMapToRatesAndOddRatesShowAs9600) {
    struct Case {
        int32_t rate;
        int index;
    };
    for (const Case c : {Case{1200, 0}, Case{4800, 1}, Case{9600, 2}, Case{38400, 3}, Case{2400, 2},
                         Case{19200, 2}}) {
        EXPECT_EQ(PortsConfig::BaudIndex(c.rate), c.index) << c.rate;
        if (c.rate != 2400 && c.rate != 19200) {
            EXPECT_EQ(PortsConfig::BaudForIndex(c.index), c.rate);
        }
    }
}

class PortsOfStation : public StationFixture {};

// Each named port opens once at start-up, with the register number as its channel, the rate as its
// line config, and spaces removed from the name ("CO M2" becomes "COM2").
TEST_F(PortsOfStation, StartUpOpensEachNamedPortAtItsRate) {
    folder.Write("Ports.txt", "9600 COM1\r\n38400 CO M2\r\n");
    StartStation();
    // SetSerial at start-up and again at the first receive step.
    ASSERT_GE(link.opens.size(), 2u);
    EXPECT_EQ(link.opens[0].port, "COM1");
    EXPECT_EQ(link.opens[0].channel, 1);
    EXPECT_EQ(link.opens[0].lineConfig, 9600);
    EXPECT_EQ(link.opens[1].port, "COM2");
    EXPECT_EQ(link.opens[1].channel, 2);
    EXPECT_EQ(link.opens[1].lineConfig, 38400);
    EXPECT_EQ(link.opens.size(), 2u);
    EXPECT_EQ(station->monitor().Line(MonitorLine::OnlineEcrs), "Connected");

    // The first poll step reopens both ports and records two closes of 0. Later poll steps open
    // nothing more.
    station->PollStep();
    EXPECT_EQ(link.opens.size(), 4u);
    EXPECT_EQ(link.closes, (std::vector<int32_t>{0, 0}));
    station->PollStep();
    EXPECT_EQ(link.opens.size(), 4u);
}

TEST_F(PortsOfStation, APortThatWillNotOpenShowsNotConnected) {
    folder.Write("Ports.txt", "9600 /dev/nothing\r\n");
    // One port that fails to open is enough to change the caption.
    link.failingPorts = {"/dev/nothing"};
    StartStation();
    EXPECT_EQ(station->monitor().Line(MonitorLine::OnlineEcrs), "NOT CONNECTED!");
}

TEST_F(PortsOfStation, NoPortsFileOpensNothing) {
    std::filesystem::remove(folder.File("Ports.txt"));
    StartStation();
    EXPECT_TRUE(link.opens.empty());
    // With no ports file, rates still default to 9600.
    EXPECT_EQ(station->ports().baudRates[5], 9600);
}

TEST_F(PortsOfStation, SavingTheFormWritesEightLinesAndReopens) {
    StartStation();
    station->QueueCommand(Command::SelectPorts);
    station->DispatchCommand();
    PortsForm& form = station->portsForm();
    ASSERT_TRUE(form.visible);
    // The form shows the stored name with its leading space and 38400 as choice 3, so the
    // fixture's own ports file names registers 1 and 3.
    EXPECT_EQ(form.portText[3], " /dev/ecr3");
    EXPECT_EQ(form.baudIndex[3], 3);
    form.portText[2] = "/dev/other";
    form.baudIndex[2] = 0;
    const std::size_t opensBefore = link.opens.size();
    station->SavePorts();
    EXPECT_FALSE(form.visible);
    // One "rate name" line with CR LF is written for each of the eight registers, and names lose
    // their leading space. Only the three named ports are reopened.
    EXPECT_EQ(folder.Read("Ports.txt"), "9600 /dev/ecr1\r\n1200 /dev/other\r\n38400 /dev/ecr3\r\n"
                                        "9600 \r\n9600 \r\n9600 \r\n9600 \r\n9600 \r\n");
    EXPECT_EQ(link.opens.size(), opensBefore + 3);
    EXPECT_EQ(link.opens.back().port, "/dev/ecr3");
    EXPECT_EQ(station->ports().baudRates[2], 1200);
}

TEST_F(PortsOfStation, AFileThatCannotBeWrittenKeepsTheOldSettings) {
    StartStation();
    station->SelectBaudRates();
    station->portsForm().portText[1] = "/dev/changed";
    // Deleting the folder makes the write fail. The form still closes, but the stored names stay
    // and no port is reopened.
    std::filesystem::remove_all(folder.Dir());
    const std::size_t opensBefore = link.opens.size();
    station->SavePorts();
    EXPECT_FALSE(station->portsForm().visible);
    EXPECT_EQ(station->ports().portNames[1], " /dev/ecr1");
    EXPECT_EQ(link.opens.size(), opensBefore);
}

} // namespace
