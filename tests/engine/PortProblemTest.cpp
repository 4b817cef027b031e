// Why a port did not open: the words for each cause, the check of the device,
// and the station keeping them per register for the window and vemo.
#include "StationFixture.h"

#include "engine/PortProblem.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char PermissionDenied[] = ": permission denied — add the user to the dialout group";

TEST(PortProblemText, NamesTheDeviceAndWhatToDo) {
    struct Case {
        int error;
        std::string expected;
    };
    const Case cases[] = {
        {EACCES, std::string("/dev/ttyUSB0") + PermissionDenied},
        {EPERM, std::string("/dev/ttyUSB0") + PermissionDenied},
        {ENOENT, "/dev/ttyUSB0: no such port"},
        {ENOTDIR, "/dev/ttyUSB0: no such port"},
        {ENOTTY, "/dev/ttyUSB0: not a serial port"},
        {EIO, std::string("/dev/ttyUSB0: ") + std::strerror(EIO)},
        {0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortProblemText("/dev/ttyUSB0", c.error), c.expected) << c.error;
}

class PortCheck : public ::testing::Test {
  protected:
    TempFolder folder;
};

TEST_F(PortCheck, AFileWithoutPermissionsIsDeniedToAUser) {
    if (::geteuid() == 0) GTEST_SKIP() << "root opens a file whatever its mode";
    folder.Write("port", "");
    ::chmod(folder.File("port").c_str(), 0);
    EXPECT_EQ(PortOpenProblem(folder.File("port")), folder.File("port") + PermissionDenied);
}

TEST_F(PortCheck, WhatIsNoSerialDeviceIsToldApart) {
    folder.Write("file", "");
    // For root a mode-000 file is no obstacle; it is still no port.
    if (::geteuid() == 0) ::chmod(folder.File("file").c_str(), 0);
    struct Case {
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {folder.File("missing"), folder.File("missing") + ": no such port"},
        {folder.File("file/below"), folder.File("file/below") + ": no such port"},
        {folder.File("file"), folder.File("file") + ": not a serial port"},
        {folder.Path(), folder.Path() + ": not a serial port"},
        // A Windows-era name is the device the link opens for it.
        {"COM250", "/dev/ttyS249: no such port"},
        // A character device the user may open: nothing to tell (the link
        // refuses what is no terminal, or a port another program holds).
        {"/dev/null", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortOpenProblem(c.name), c.expected) << c.name;
}

TEST(PortProblemsLine, NamesEachRegisterWithAProblem) {
    OneBasedArray<std::string, EcrCount> problems;
    EXPECT_EQ(PortProblemsLine(problems), "");
    problems[2] = "/dev/ttyUSB1: no such port";
    problems[5] = std::string("/dev/ttyS4") + PermissionDenied;
    EXPECT_EQ(PortProblemsLine(problems),
              std::string("ECR 2, /dev/ttyUSB1: no such port; ECR 5, /dev/ttyS4") +
                  PermissionDenied);
}

class PortProblemsOfStation : public StationFixture {};

TEST_F(PortProblemsOfStation, AreKeptPerRegisterUntilThePortOpens) {
    link.failingPorts = {"/dev/ecr2"};
    link.openProblems["/dev/ecr2"] = std::string("/dev/ecr2") + PermissionDenied;
    StartStation();
    EXPECT_EQ(station->PortProblem(1), "");
    EXPECT_EQ(station->PortProblem(2), std::string("/dev/ecr2") + PermissionDenied);
    EXPECT_EQ(station->PortProblem(3), "");
    // The caption of the monitor line is what it always was.
    EXPECT_EQ(station->monitor().Line(MonitorLine::OnlineEcrs), "Connected");

    // The user was added to the group: the next opening clears the problem.
    link.failingPorts.clear();
    station->SelectBaudRates();
    station->SavePorts();
    EXPECT_EQ(station->PortProblem(2), "");
}

TEST_F(PortProblemsOfStation, APortNoLongerNamedLosesItsProblem) {
    link.failingPorts = {"/dev/ecr3"};
    link.openProblems["/dev/ecr3"] = "/dev/ecr3: no such port";
    StartStation();
    ASSERT_EQ(station->PortProblem(3), "/dev/ecr3: no such port");
    station->SelectBaudRates();
    station->portsForm().portText[3] = "";
    station->SavePorts();
    EXPECT_EQ(station->PortProblem(3), "");
}

} // namespace
