// The traffic capture: a PortOps table around the line that records every
// byte both ways, with its channel and time, and changes nothing else.
#include "Capture.h"
#include "Link.h"
#include "MemoryLine.h"
#include "VemoInterf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace vemo::link::testing {
namespace {

// Two in-memory lines with a Capture between them and the Link. Each test writes its capture to a
// temp file named after the process id, and the destructor removes it.
class LinkCapture : public ::testing::Test {
  protected:
    LinkCapture() {
        line.Add("mem1");
        line.Add("mem2");
    }
    ~LinkCapture() override { std::filesystem::remove(path); }

    // On a successful open the capture is told the channel number and port name, so its records
    // carry them. The number is returned as Link left it.
    int32_t Open(Link& link, int32_t channel) {
        int32_t number = channel;
        const std::string name = "mem" + std::to_string(channel);
        if (link.Open(name.c_str(), &number, 9600) > 0)
            capture.NameChannel(link.Channel(number).handle, number, name.c_str());
        return number;
    }
    // Reads without waiting. The text is returned only when the flags come back 0; anything else
    // gives an empty string.
    std::string Read(Link& link) {
        char buffer[193];
        int32_t flags = ECR_READ_NOWAIT;
        int32_t channel = 0;
        int32_t length = sizeof buffer;
        link.Read(&flags, &channel, &length, buffer);
        return flags == 0 ? std::string(buffer, static_cast<std::size_t>(length)) : "";
    }
    // The lines of the capture without their times, which must not go back.
    std::vector<std::string> Recorded() const {
        std::ifstream in(path);
        std::vector<std::string> lines;
        std::string text;
        double last = 0;
        while (std::getline(in, text)) {
            // Blank lines and lines starting with '#' are skipped. Every other line is "seconds
            // text"; the time must not fall below the one before and is dropped.
            if (text.empty() || text[0] == '#') continue;
            const std::size_t blank = text.find(' ');
            const double seconds = std::stod(text.substr(0, blank));
            EXPECT_GE(seconds, last) << text;
            last = seconds;
            lines.push_back(text.substr(blank + 1));
        }
        return lines;
    }

    const std::string path = (std::filesystem::temp_directory_path() /
                              ("vemo-capture-" + std::to_string(::getpid()) + ".txt"))
                                 .string();
    MemoryLine line;
    Capture capture;
};

// Each record line is the channel, then open, close, R for bytes read or S for bytes sent. R and S
// lines show the bytes in hex and then as text with '.' for control bytes. The 0x03 in front of
// TOTAL reaches the reader as 'c'.
TEST_F(LinkCapture, EveryByteBothWaysUnderItsChannel) {
    ASSERT_TRUE(capture.Start(line.Ops(), path.c_str()));
    Link link(capture.Ops());
    ASSERT_EQ(Open(link, 2), 2);
    ASSERT_EQ(Open(link, 1), 1);
    line.At("mem2").input = "12AB\r";
    EXPECT_EQ(Read(link), "12AB");
    line.At("mem1").input = "\x03TOTAL\r";
    EXPECT_EQ(Read(link), "cTOTAL");
    link.Close(0);

    EXPECT_EQ(Recorded(), (std::vector<std::string>{
                              "2 open mem2",
                              "1 open mem1",
                              "2 R 313241420D 12AB.",
                              "2 S 31320D 12.", // the digits acknowledged at once
                              "1 R 03544F54414C0D .TOTAL.",
                              "1 close",
                              "2 close",
                          }));
    // The line itself saw the same bytes as without the capture.
    EXPECT_EQ(line.TakeWritten("mem2"), "12\r");
}

// An unwritable path makes Start fail and leaves the capture inactive.
TEST_F(LinkCapture, AFileThatCannotBeWrittenStartsNothing) {
    EXPECT_FALSE(capture.Start(line.Ops(), "/nonexistent/folder/capture.txt"));
    EXPECT_FALSE(capture.Active());
}

} // namespace
} // namespace vemo::link::testing
