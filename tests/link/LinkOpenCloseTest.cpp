// Channel table: which channel an open takes, line settings, closing.
#include "LinkFixture.h"
#include "port_posix.h"

#include <string>

namespace vemo::link::testing {
namespace {

// A free requested channel is used as given. 0, -5 and 42 are outside 1 to 8, so each open takes
// the lowest closed channel: 1, 2, then 4, because 3 is already open.
TEST_F(LinkFixture, OpenTakesTheLowestClosedChannel) {
    int32_t ch = 3;
    EXPECT_EQ(link->Open("mem3", &ch, 9600), 3);
    ch = 0;
    EXPECT_NE(link->Open("mem1", &ch, 9600), 0);
    EXPECT_EQ(ch, 1);
    ch = -5;
    link->Open("mem2", &ch, 9600);
    EXPECT_EQ(ch, 2);
    ch = 42;
    link->Open("mem4", &ch, 9600);
    EXPECT_EQ(ch, 4);
    // Asking for an open channel fails and leaves it as it was.
    ch = 3;
    EXPECT_EQ(link->Open("mem5", &ch, 9600), -1);
    // The failed open sets ch to -1, keeps channel 3 on mem3 and never opens mem5.
    EXPECT_EQ(ch, -1);
    EXPECT_STREQ(link->Channel(3).portName, "mem3");
    EXPECT_FALSE(line.At("mem5").open);
}

TEST_F(LinkFixture, OpenFailures) {
    int32_t ch = 1;
    // An unknown port gives -1 and leaves channel 1 without a handle.
    EXPECT_EQ(link->Open("nowhere", &ch, 9600), -1);
    EXPECT_EQ(ch, -1);
    EXPECT_EQ(link->Channel(1).handle, 0);
    // Names up to 255 characters are taken; longer ones are refused.
    std::string longest(255, 'p');
    line.Add(longest);
    ch = 1;
    EXPECT_EQ(link->Open(longest.c_str(), &ch, 9600), 1);
    std::string tooLong(256, 'p');
    line.Add(tooLong);
    ch = 2;
    EXPECT_EQ(link->Open(tooLong.c_str(), &ch, 9600), -1);
    // No free channel left.
    for (int n = 2; n <= 8; ++n)
        EXPECT_EQ(OpenChannel(n), n);
    line.Add("spare");
    ch = 0;
    EXPECT_EQ(link->Open("spare", &ch, 9600), -1);
}

struct ConfigCase {
    int32_t lineConfig;
    int baud;
    int dataBits;
    char parity;
};

class LineConfig : public LinkFixture, public ::testing::WithParamInterface<ConfigCase> {};

// Whatever the settings, two stop bits are expected in every case.
TEST_P(LineConfig, Decodes) {
    ASSERT_EQ(OpenChannel(1, GetParam().lineConfig), 1);
    const LineSettings& s = line.At("mem1").settings;
    EXPECT_EQ(s.baudRate, GetParam().baud);
    EXPECT_EQ(s.dataBits, GetParam().dataBits);
    EXPECT_EQ(s.parity, GetParam().parity);
    EXPECT_EQ(s.stopBits, 2);
}

// Baud in the low 16 bits, the parity letter in bits 16-23 and data bits from bit 24.
// Config(38400, 'e', 7) is 38400 | 0x65 << 16 | 7 << 24.
constexpr int32_t Config(int baud, char parity, int dataBits) {
    return baud | (static_cast<int32_t>(parity) << 16) | (dataBits << 24);
}

// A bare baud value has parity byte 0 and data bits 0, and reads as 8N. Unlisted rates such as
// 1234 and 57600 fall back to 9600. Lower-case parity is raised to upper case, an unknown letter
// gives 'N', and data bits of 9 or 4 give 8.
INSTANTIATE_TEST_SUITE_P(
    Settings, LineConfig,
    ::testing::Values(ConfigCase{9600, 9600, 8, 'N'}, ConfigCase{1234, 9600, 8, 'N'},
                      ConfigCase{1200, 1200, 8, 'N'}, ConfigCase{2400, 2400, 8, 'N'},
                      ConfigCase{4800, 4800, 8, 'N'}, ConfigCase{19200, 19200, 8, 'N'},
                      ConfigCase{38400, 38400, 8, 'N'}, ConfigCase{57600 & 0xFFFF, 9600, 8, 'N'},
                      ConfigCase{Config(38400, 'e', 7), 38400, 7, 'E'},
                      ConfigCase{Config(9600, 'O', 5), 9600, 5, 'O'},
                      ConfigCase{Config(9600, 'm', 6), 9600, 6, 'M'},
                      ConfigCase{Config(9600, 'S', 9), 9600, 8, 'S'},
                      ConfigCase{Config(9600, 'X', 4), 9600, 8, 'N'}),
    [](const auto& info) {
        // Builds a distinct name from baud, data bits and the parity byte; Config(38400, 'e', 7)
        // becomes "Config38400_7_101".
        const ConfigCase& c = info.param;
        return "Config" + std::to_string(c.lineConfig & 0xFFFF) + "_" +
               std::to_string((c.lineConfig >> 24) & 0x0F) + "_" +
               std::to_string((c.lineConfig >> 16) & 0xFF);
    });

// A channel that is not open gives 0, a number outside the channel range is handed back as is, and
// closing an open channel gives 1. Close(0) closes every open channel, and a second Close(0) with
// none open gives 0.
TEST_F(LinkFixture, CloseResults) {
    ASSERT_EQ(OpenChannel(2), 2);
    ASSERT_EQ(OpenChannel(8), 8);
    EXPECT_EQ(link->Close(5), 0);   // not open
    EXPECT_EQ(link->Close(42), 42); // not a channel: handed back
    EXPECT_EQ(link->Close(-3), -3);
    EXPECT_EQ(link->Close(2), 1);
    EXPECT_FALSE(line.At("mem2").open);
    ASSERT_EQ(OpenChannel(3), 3);
    EXPECT_EQ(link->Close(0), 1); // the result of channel 8
    EXPECT_FALSE(line.At("mem3").open);
    EXPECT_FALSE(line.At("mem8").open);
    EXPECT_EQ(link->Close(0), 0);
    // A closed channel opens again with fresh state.
    EXPECT_EQ(OpenChannel(3), 3);
}

struct PortNameCase {
    const char* name;
    const char* path;
};

class PortNames : public ::testing::TestWithParam<PortNameCase> {};

// "COMn" in either case with n of 1 or more becomes /dev/ttyS(n-1). COM0, COM1X, a bare COM and
// ordinary paths come back unchanged.
TEST_P(PortNames, MapToDevicePaths) {
    char path[300];
    ASSERT_TRUE(DevicePathForPort(GetParam().name, path, sizeof path));
    EXPECT_STREQ(path, GetParam().path);
}

// Cases are named by index, since the paths contain characters that gtest does not allow in test
// names.
INSTANTIATE_TEST_SUITE_P(
    Names, PortNames,
    ::testing::Values(PortNameCase{"COM1", "/dev/ttyS0"}, PortNameCase{"com12", "/dev/ttyS11"},
                      PortNameCase{"COM0", "COM0"}, PortNameCase{"COM1X", "COM1X"},
                      PortNameCase{"COM", "COM"}, PortNameCase{"/dev/ttyUSB0", "/dev/ttyUSB0"},
                      PortNameCase{"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0",
                                   "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

} // namespace
} // namespace vemo::link::testing
