// `vemo --capture FILE` records a read against emulated registers; the
// registers' side of that capture, replayed against `vemo` in their place,
// must meet the station's bytes as recorded, and a recorded byte changed is
// named by its offset.
#include "ShopRegister.h"
#include "VemoFixture.h"

#include "sim/CaptureReplay.h"

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using vemo::sim::CaptureChunk;
using vemo::sim::CaptureReplay;

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class VemoCapture : public VemoFixture {
  protected:
    struct Replayed {
        CaptureReplay::Outcome replay;
        VemoProcess::Outcome vemo;
        std::string saved; // the data file the replayed read wrote
    };

    // The chunks played in place of the registers against `vemo read all`.
    static Replayed ReplayAgainstRead(std::vector<CaptureChunk> chunks,
                                      const std::string& timeout) {
        TempFolder station;
        std::filesystem::copy_file(VEMO_SHIPPED_CHARACTER_TABLE, station.File("ecrprog.chr"));
        CaptureReplay replay(std::move(chunks));
        EXPECT_TRUE(replay.writePortsFile(station.Path()));
        auto played = std::async(std::launch::async, [&replay] { return replay.run(5s); });
        Replayed result;
        result.vemo =
            VemoProcess::Run({"--data", station.Path(), "read", "all", "--ecr", "1", "--out",
                              station.File("replayed.dat"), "--timeout", timeout});
        result.replay = played.get();
        result.saved = FileText(station.File("replayed.dat"));
        return result;
    }
};

TEST_F(VemoCapture, AReadReplaysByteForByteAndAChangedByteIsNamed) {
    StartRegisters({ShopRegister("TILL ONE", 0, 100)});
    const std::string capture = folder.File("read.cap");
    const auto recorded =
        Vemo({"--capture", capture, "read", "all", "--ecr", "1", "--out", folder.File("shop.dat")});
    ASSERT_EQ(recorded.exitCode, 0) << Printed(recorded);
    emulator.reset(); // the replay takes the registers' place

    const vemo::sim::CaptureFile file = vemo::sim::ReadCaptureFile(capture);
    ASSERT_EQ(file.error, "");
    std::size_t stationBytes = 0;
    bool registerSpoke = false;
    for (const CaptureChunk& chunk : file.chunks) {
        EXPECT_EQ(chunk.channel, 1);
        registerSpoke = registerSpoke || chunk.fromRegister;
        if (!chunk.fromRegister) stationBytes += chunk.bytes.size();
    }
    ASSERT_TRUE(registerSpoke);
    ASSERT_GT(stationBytes, 100u);

    const Replayed same = ReplayAgainstRead(file.chunks, "20");
    EXPECT_TRUE(same.replay.matched) << same.replay.message;
    EXPECT_EQ(same.vemo.exitCode, 0) << Printed(same.vemo);
    EXPECT_EQ(same.saved, FileText(folder.File("shop.dat")));

    // One byte of the station's side changed, half-way through.
    std::vector<CaptureChunk> changed = file.chunks;
    const std::size_t offset = stationBytes / 2;
    std::size_t at = 0;
    for (CaptureChunk& chunk : changed) {
        if (chunk.fromRegister) continue;
        if (offset < at + chunk.bytes.size()) {
            chunk.bytes[offset - at] ^= 0x01;
            break;
        }
        at += chunk.bytes.size();
    }
    const Replayed different = ReplayAgainstRead(changed, "3");
    EXPECT_FALSE(different.replay.matched);
    EXPECT_NE(different.replay.message.find("channel 1, offset " + std::to_string(offset) +
                                            " of the station's bytes"),
              std::string::npos)
        << different.replay.message;
}

} // namespace
