// The command line's own guard, in-process where the moment of a fault can
// be chosen: a register that stops answering while it takes part in a job.
// The engine leaves such a job running (the window's operator sees it and
// aborts); run unattended, `vemo` must not wait for ever.
#include "ShopRegister.h"
#include "VemoFixture.h"

#include "cli/ArgumentParser.h"
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "engine/ReaderPhase.h"
#include "engine/Station.h"

#include <cstdio>
#include <filesystem>

namespace {

using namespace std::chrono_literals;

std::string Contents(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, file))
        text.append(buffer, got);
    return text;
}

class VemoSession : public VemoFixture {
  protected:
    void TearDown() override {
        if (out) std::fclose(out);
        if (err) std::fclose(err);
    }
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
};

TEST_F(VemoSession, ARegisterThatFallsSilentInAReadIsGivenUpAfterTheTimeout) {
    StartRegisters({ShopRegister("TILL ONE", 0, 100)});
    const auto parsed = ParseArguments(
        Args({"read", "plu", "--ecr", "1", "--timeout", "2", "--out", folder.File("shop.dat")}));
    ASSERT_TRUE(parsed.request) << parsed.error;
    int exitCode = -1;
    {
        CliSession session(*parsed.request, folder.Path(), out, err);
        ASSERT_EQ(session.Start(), std::nullopt) << Contents(err);
        EcrFlags one;
        one[1] = true;
        ASSERT_EQ(session.WaitOnLine(one, 20s), std::nullopt) << Contents(err);
        // On line and idle: from now on it says nothing, not even "ready",
        // so the read's first request is never taken.
        emulator->fallSilent(1);
        const auto started = std::chrono::steady_clock::now();
        exitCode = RunRead(session, *parsed.request);
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_GE(took, 2s);
        EXPECT_LT(took, 10s);
        // The job is over: the station could take the next command.
        EXPECT_TRUE(session.Idle());
        EXPECT_EQ(session.station().Context(1).transferState, ReaderPhase::Idle);
    }
    EXPECT_EQ(exitCode, 1);
    // The type read's title, then the reason; the abort the shell confirms
    // itself is not a question to print.
    EXPECT_EQ(Contents(err),
              "Reading ECR Type\nNo answer for 2 s from ECR : 1. The transfer is aborted.\n");
    EXPECT_EQ(Contents(out), "");
    EXPECT_FALSE(folder.Exists("shop.dat"));
}

// The station of `vemo` is the window's: a register whose USB-serial adapter
// is pulled out in a session comes back by itself when it is plugged in
// again under the same by-id name, and can be read.
TEST_F(VemoSession, AnUnpluggedRegisterComesBackByItself) {
    StartRegisters({ShopRegister("TILL ONE", 0, 100), ShopRegister("TILL TWO", 1, 100)});
    const std::string byId = folder.File("usb-till-two");
    std::filesystem::create_symlink(emulator->slavePath(2), byId);
    folder.Write("Ports.txt", "9600 " + emulator->slavePath(1) + "\r\n9600 " + byId + "\r\n");
    const auto parsed =
        ParseArguments(Args({"read", "departments", "--ecr", "2", "--timeout", "10"}));
    ASSERT_TRUE(parsed.request) << parsed.error;
    int exitCode = -1;
    {
        CliSession session(*parsed.request, folder.Path(), out, err);
        ASSERT_EQ(session.Start(), std::nullopt) << Contents(err);
        EcrFlags both;
        both[1] = both[2] = true;
        ASSERT_EQ(session.WaitOnLine(both, 20s), std::nullopt) << Contents(err);
        const Station& station = session.station();
        auto status = [&] { return station.monitor().Line(MonitorLine::TransferStatus); };
        auto within = [](std::chrono::seconds limit) { return StationLoop::Clock::now() + limit; };

        emulator->unplug(2);
        ASSERT_TRUE(
            session.loop().RunUntil([&] { return status() == "2 disconnected"; }, within(5s)))
            << status();
        EXPECT_FALSE(station.Online(2));
        EXPECT_TRUE(station.Online(1));
        emulator->replug(2);
        std::filesystem::remove(byId);
        std::filesystem::create_symlink(emulator->slavePath(2), byId);
        ASSERT_TRUE(
            session.loop().RunUntil([&] { return status() == "2 reconnected"; }, within(5s)))
            << status();
        ASSERT_TRUE(session.loop().RunUntil([&] { return station.Online(2) && session.Idle(); },
                                            within(10s)));
        exitCode = RunRead(session, *parsed.request);
    }
    EXPECT_EQ(exitCode, 0) << Contents(err);
    EXPECT_EQ(Contents(out), "DUMP Completed\n");
}

} // namespace
