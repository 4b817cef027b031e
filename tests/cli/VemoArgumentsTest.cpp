// What `vemo` says and how it exits when it cannot start a command: bad
// arguments, and files it cannot read. No register is needed for these.
#include "TempFolder.h"
#include "VemoProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "VemoVersion.h"

namespace {

using namespace std::chrono_literals;
using Words = std::vector<std::string>;

// Substring test for stderr and stdout, whose messages carry more text than each case names.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each case must exit 2, print both its reason and a usage line on stderr, and leave stdout empty.
// The unknown command gets the usage of every command, while --ecr and --wait get the usage of
// their own command.
TEST(VemoArguments, BadArgumentsExitTwoWithTheReasonAndAUsageLine) {
    const struct {
        Words args;
        std::string reason;
        std::string usage;
    } cases[] = {
        {{}, "vemo: no command given\n", "usage: vemo [--data DIR] status"},
        {{"frobnicate"},
         "vemo: unknown command \"frobnicate\"\n",
         "\n       vemo [--data DIR] read KIND"},
        {{"read", "all", "--ecr", "9"},
         "vemo: --ecr: \"9\" is not a register number 1 to 8\n",
         "usage: vemo [--data DIR] read KIND --ecr N"},
        {{"status", "--wait", "soon"},
         "vemo: --wait: \"soon\" is not a number of seconds",
         "usage: vemo [--data DIR] status [--wait SECONDS]\n"},
    };
    for (const auto& c : cases) {
        const auto run = VemoProcess::Run(c.args, 20s);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_TRUE(Contains(run.err, c.reason)) << run.err;
        EXPECT_TRUE(Contains(run.err, c.usage)) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// Help for the program or for one command exits 0 and goes to stdout, with a usage line each time.
TEST(VemoArguments, HelpGoesToStandardOutput) {
    const struct {
        Words args;
        std::string part;
    } cases[] = {
        {{"--help"}, "  read KIND        read data of one register"},
        {{"read", "--help"}, "  KIND             all | plu | departments | cashiers | messages |"},
        {{"status", "--help"}, "number, port, whether it\nis on line"},
    };
    for (const auto& c : cases) {
        const auto run = VemoProcess::Run(c.args, 20s);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(Contains(run.out, c.part)) << run.out;
        EXPECT_TRUE(Contains(run.out, "usage: vemo")) << run.out;
    }
}

TEST(VemoArguments, VersionGoesToStandardOutput) {
    // The flag works before a command or after it, and the version line is the whole output.
    for (const Words& args : {Words{"--version"}, Words{"status", "--version"}}) {
        const auto run = VemoProcess::Run(args, 20s);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, std::string("vemo ") + VemoVersion + "\n");
        EXPECT_EQ(run.err, "");
    }
}

// The reason a port does not open follows the register's line, in words that
// say what to do.
TEST(VemoArguments, APortThatDoesNotOpenIsToldWithItsReason) {
    TempFolder folder;
    // An empty file made unreadable by mode 0 serves as a port that exists but may not be opened.
    folder.Write("denied", "");
    ::chmod(folder.File("denied").c_str(), 0);
    struct Case {
        std::string port;
        std::string reason;
        bool asUserOnly;
    };
    const Case cases[] = {
        {"/dev/vemo-no-such-port", "/dev/vemo-no-such-port: no such port", false},
        {folder.File("denied"),
         folder.File("denied") + ": permission denied — add the user to the dialout group", true},
    };
    for (const Case& c : cases) {
        // Root opens a file whatever its mode.
        if (c.asUserOnly && ::geteuid() == 0) continue;
        // One line describes one register, so the port here belongs to ECR 1.
        folder.Write("Ports.txt", "9600 " + c.port + "\r\n");
        // With --wait 0, status reports at once; a port that does not open gives exit 1, unlike
        // the 2 given for bad arguments or files.
        const auto run = VemoProcess::Run({"--data", folder.Path(), "status", "--wait", "0"}, 20s);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        // The reason follows on its own line after the register's line.
        EXPECT_TRUE(
            Contains(run.err, "ECR 1, port " + c.port + ": NOT CONNECTED!\n" + c.reason + "\n"))
            << run.err;
    }
}

TEST(VemoArguments, FilesThatCannotBeReadExitTwoNamingTheFile) {
    TempFolder folder;
    // No such data folder: named, and not made.
    const std::string missing = folder.File("no-such-folder");
    // The path lies inside the test's folder but was never made.
    auto run = VemoProcess::Run({"--data", missing, "status"}, 20s);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "vemo: " + missing + ": no such folder\n");
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A data folder without "Ports.txt".
    run = VemoProcess::Run({"--data", folder.Path(), "status"}, 20s);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(Contains(run.err, "vemo: " + folder.File("Ports.txt") + ": cannot be read"))
        << run.err;

    // A register without a port, by the file and its line.
    folder.Write("Ports.txt", "9600 /dev/vemo-no-such-port\r\n9600 \r\n");
    run = VemoProcess::Run({"--data", folder.Path(), "read", "plu", "--ecr", "2"}, 20s);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(Contains(run.err, folder.File("Ports.txt") + ", line 2: register 2 has no port"))
        << run.err;

    // No register with a port at all.
    folder.Write("Ports.txt", "9600 \r\n");
    run = VemoProcess::Run({"--data", folder.Path(), "status"}, 20s);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(Contains(run.err, folder.File("Ports.txt") + ": no register has a port"))
        << run.err;

    // A character table cut short would turn every text into blanks.
    folder.Write("Ports.txt", "9600 /dev/vemo-no-such-port\r\n");
    // The character table sits beside Ports.txt and is checked before status prints anything,
    // hence the empty stdout.
    folder.Write("ecrprog.chr", "00\r\n00\r\n");
    run = VemoProcess::Run({"--data", folder.Path(), "status"}, 20s);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(Contains(run.err, "Character table " + folder.File("ecrprog.chr"))) << run.err;
    EXPECT_EQ(run.out, "");
}

} // namespace
