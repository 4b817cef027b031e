// "Ports.txt" is how the station finds the emulated registers: its lines
// must read back as the station reads them (rate, one blank, the port).

#include "sim/RegisterEmulator.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using vemo::sim::RegisterEmulator;

TEST(PortsFile, NamesEveryRegistersPortWithItsRate) {
    char folder[] = "/tmp/ecrsim-ports-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    RegisterEmulator emulator({{}, {}, {}});
    ASSERT_TRUE(emulator.writePortsFile(folder, 38400));

    std::ifstream file(std::string(folder) + "/Ports.txt", std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    std::string expected;
    for (int n = 1; n <= 3; ++n)
        expected += "38400 " + emulator.slavePath(n) + "\r\n";
    EXPECT_EQ(content.str(), expected);
    EXPECT_NE(emulator.slavePath(1), emulator.slavePath(2));

    EXPECT_FALSE(emulator.writePortsFile(std::string(folder) + "/missing"));
    std::remove((std::string(folder) + "/Ports.txt").c_str());
    ::rmdir(folder);
}
