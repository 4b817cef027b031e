// `vemo release N` against a running `vemo serve` over emulated registers on
// pseudo-terminals: the port is let go of (another program can lock it, as
// the maker's service tool would), and taken back on request or once the
// tool has closed it; the register then signs on again.
#include "ShopRegister.h"
#include "VemoFixture.h"

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using vemo::sim::RegisterStatus;

// The port opened and locked as a service tool that locks it would; -1 when
// the station still holds it.
int TakePort(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class VemoRelease : public VemoFixture {
  protected:
    void SetUp() override { StartRegisters({ShopRegister("TILL ONE", 0, 100)}); }
    bool SignedOn() const {
        return emulator->waitUntil(
            1, [](const RegisterStatus& s) { return s.signedOn && s.idle; }, 30s);
    }
    // The register signs on again: the station asked it at its sign of life.
    bool SignsOnAgain(int signOnsBefore) const {
        return emulator->waitUntil(
            1, [&](const RegisterStatus& s) { return s.identificationsSent > signOnsBefore; }, 30s);
    }
};

TEST_F(VemoRelease, ThePortIsLetGoOfAndTakenBackOnRequest) {
    VemoProcess serve(Args({"serve"}));
    ASSERT_TRUE(SignedOn());
    const std::string port = emulator->slavePath(1);
    ASSERT_EQ(TakePort(port), -1) << "the station holds its port";

    const auto released = Vemo({"release", "1", "--for", "5"});
    ASSERT_EQ(released.exitCode, 0) << Printed(released);
    EXPECT_EQ(released.out, "port " + port + " of register 1 let go of for 5 min\n");
    const int tool = TakePort(port);
    EXPECT_GE(tool, 0) << "the port is free for the service tool";
    std::this_thread::sleep_for(2500ms); // the station's retries leave it alone
    if (tool >= 0) ::close(tool);

    const int signOns = emulator->status(1).identificationsSent;
    const auto back = Vemo({"release", "1", "--back"});
    ASSERT_EQ(back.exitCode, 0) << Printed(back);
    EXPECT_TRUE(SignsOnAgain(signOns));
    EXPECT_EQ(TakePort(port), -1) << "the station holds its port again";

    serve.Signal(SIGTERM);
    const auto run = serve.Wait(30s);
    EXPECT_EQ(run.exitCode, 0) << Printed(run);
    const std::size_t off = run.err.find("vemo: register 1 off line");
    ASSERT_NE(off, std::string::npos) << run.err;
    EXPECT_NE(run.err.find("vemo: register 1 on line", off), std::string::npos) << run.err;
    const std::string audit = folder.Read("audit.log");
    EXPECT_NE(audit.find("let go of for 5 min"), std::string::npos) << audit;
    EXPECT_NE(audit.find("taken back (on request)"), std::string::npos) << audit;
}

TEST_F(VemoRelease, ThePortIsTakenBackOnceTheToolHasClosedIt) {
    VemoProcess serve(Args({"serve"}));
    ASSERT_TRUE(SignedOn());
    const std::string port = emulator->slavePath(1);
    ASSERT_EQ(Vemo({"release", "1"}).exitCode, 0);
    const int tool = TakePort(port);
    ASSERT_GE(tool, 0);
    std::this_thread::sleep_for(1500ms); // seen held
    const int signOns = emulator->status(1).identificationsSent;
    ::close(tool);
    EXPECT_TRUE(SignsOnAgain(signOns));
    serve.Signal(SIGTERM);
    serve.Wait(30s);
    EXPECT_NE(folder.Read("audit.log").find("taken back (the port is free again)"),
              std::string::npos);
}

TEST_F(VemoRelease, WithNoStationRunningNobodyTakesTheRequest) {
    const auto run = Vemo({"release", "1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("no running vemo serve"), std::string::npos) << run.err;
    EXPECT_FALSE(folder.Exists("release.request")) << "withdrawn";
    EXPECT_EQ(Vemo({"release", "9"}).exitCode, 2);
    EXPECT_EQ(Vemo({"release", "1", "--for", "0"}).exitCode, 2);
}

// The request carries who asked, sudo included, and any user can read it:
// the service that carries it out runs as its own.
TEST_F(VemoRelease, TheRequestNamesWhoAskedAndTheServiceCanReadIt) {
    VemoProcess serve(Args({"serve"}));
    ASSERT_TRUE(SignedOn());
    ::setenv("SUDO_USER", "mallory", 1);
    const auto released = Vemo({"release", "1", "--for", "5"});
    ::unsetenv("SUDO_USER");
    ASSERT_EQ(released.exitCode, 0) << Printed(released);
    ASSERT_EQ(Vemo({"release", "1", "--back"}).exitCode, 0);
    serve.Signal(SIGTERM);
    ASSERT_EQ(serve.Wait(30s).exitCode, 0);
    const std::string audit = folder.Read("audit.log");
    if (::getuid() == 0)
        EXPECT_NE(audit.find("let go of for 5 min (asked by root (sudo by mallory))"),
                  std::string::npos)
            << audit;
    else
        EXPECT_NE(audit.find("let go of for 5 min (asked by "), std::string::npos) << audit;

    // Written for all to read, whatever the asker's umask.
    const mode_t umaskBefore = ::umask(077);
    VemoProcess waiting(Args({"release", "1"}));
    ::umask(umaskBefore);
    const auto written = std::chrono::steady_clock::now() + 5s;
    while (!folder.Exists("release.request") && std::chrono::steady_clock::now() < written)
        std::this_thread::sleep_for(10ms);
    struct stat status {};
    ASSERT_EQ(::stat(folder.File("release.request").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0444, 0444u);
    waiting.Signal(SIGINT);
    waiting.Wait(30s);
}

// A request its asker no longer waits for (Ctrl-C, a hang-up, a request
// left from before a restart) is never carried out: withdrawn at once, and
// one found stale is ignored.
TEST_F(VemoRelease, AnInterruptedOrStaleRequestIsNotCarriedOut) {
    for (int signal : {SIGINT, SIGHUP}) {
        VemoProcess waiting(Args({"release", "1", "--for", "30"}));
        const auto written = std::chrono::steady_clock::now() + 5s;
        while (!folder.Exists("release.request") && std::chrono::steady_clock::now() < written)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(folder.Exists("release.request"));
        waiting.Signal(signal);
        const auto run = waiting.Wait(30s);
        EXPECT_EQ(run.exitCode, 1) << Printed(run);
        EXPECT_FALSE(folder.Exists("release.request")) << "signal " << signal;
    }
    // Left behind an hour ago, and with no time at all.
    for (const std::string& left :
         {"1 30 at=" + std::to_string(std::time(nullptr) - 3600) + "\n", std::string("1 30\n")}) {
        folder.Write("release.request", left);
        VemoProcess serve(Args({"serve"}));
        ASSERT_TRUE(SignedOn());
        std::this_thread::sleep_for(1500ms); // a turn that looks for requests
        EXPECT_FALSE(folder.Exists("release.request")) << "taken, and answered";
        EXPECT_EQ(TakePort(emulator->slavePath(1)), -1) << "the station still holds its port";
        serve.Signal(SIGTERM);
        ASSERT_EQ(serve.Wait(30s).exitCode, 0);
    }
}

} // namespace

namespace {

// A second program started while vemo serve holds the ports says who has
// them, instead of only that they did not open.
TEST_F(VemoRelease, AnotherCommandNamesTheServiceThatHoldsThePort) {
    VemoProcess serve(Args({"serve"}));
    ASSERT_TRUE(SignedOn());
    const auto status = Vemo({"status", "--wait", "0"});
    EXPECT_EQ(status.exitCode, 1);
    EXPECT_NE(status.err.find(emulator->slavePath(1) + ": held by vemo serve (pid "),
              std::string::npos)
        << status.err;
    serve.Signal(SIGTERM);
    serve.Wait(30s);
}

} // namespace
