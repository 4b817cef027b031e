/*
 * Tests how the holder of a port is found. IsStationService is fed command lines whose words are
 * separated by NULs. A forked child takes an exclusive flock on a pseudo-terminal, and
 * PortHolderProblem and FindPortHolder are checked while it holds the lock and again after it is
 * killed.
 */
#include "service/PortHolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;

TEST(PortHolder, TheStationServiceIsKnownByItsCommandLine) {
    const struct {
        std::string commandLine;
        bool service;
    } cases[] = {
        {"/usr/bin/vemo\0--data\0/var/lib/vemo\0serve\0"s, true},
        {"vemo\0serve\0--articles\0shop.dbf\0"s, true},
        {"vemo\0--data\0serve\0status\0"s, false}, // a data folder named serve
        {"/usr/bin/vemo\0status\0"s, false},
        {"/usr/bin/vemo-tool\0serve\0"s, false},
        {""s, false},
    };
    // A serve that is the value of --data, or that follows vemo-tool, does not make a service.
    for (const auto& c : cases)
        EXPECT_EQ(IsStationService(c.commandLine), c.service) << c.commandLine;
}

// A port held locked by another program (a child here) is told by its name
// and pid; once it lets go, there is nothing to tell.
TEST(PortHolder, APortLockedByAnotherProgramNamesIt) {
    int master = -1, slave = -1;
    char name[64] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child locks without waiting, reports y or n through the pipe, and keeps the lock by
    // pausing until it is killed.
    if (child == 0) {
        const int fd = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const char byte = locked ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    // Blocks until the child has reported, so the lock is in place before the lookups.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');

    const std::string problem = PortHolderProblem(name);
    // rfind at position 0 tests that the text begins with the port name and the in-use words.
    EXPECT_EQ(problem.rfind(std::string(name) + ": in use by ", 0), 0u) << problem;
    EXPECT_NE(problem.find("(pid " + std::to_string(child) + ")"), std::string::npos) << problem;
    EXPECT_EQ(FindPortHolder(name).Pid, child);
    EXPECT_FALSE(FindPortHolder(name).StationService);

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(PortHolderProblem(name), "");
    ::close(master);
}

} // namespace
