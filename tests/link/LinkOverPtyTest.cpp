// The exported functions on real pseudo-terminals: what a register at the
// other end of the cable sees, byte for byte.
#include "PtyRegister.h"
#include "VemoInterf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Message {
    int result = -99;
    int channel = 0;
    std::string text;
};

class LinkOverPty : public ::testing::Test {
  protected:
    void TearDown() override { EcrClose(0); }

    static int Open(const std::string& path, int32_t channel, int32_t config = 9600) {
        int32_t ch = channel;
        EcrOpen(path.c_str(), &ch, config);
        return ch;
    }

    // Polls with "do not block" like the station's timer does, up to a deadline.
    static Message Poll(int flags = ECR_READ_NOWAIT, int32_t channel = 0,
                        std::chrono::milliseconds deadline = 2000ms) {
        auto until = std::chrono::steady_clock::now() + deadline;
        Message m;
        do {
            char buffer[193];
            int32_t f = flags;
            int32_t ch = channel;
            int32_t length = sizeof buffer;
            EcrRead(&f, &ch, &length, buffer);
            m.result = f;
            m.channel = ch;
            m.text.assign(buffer, static_cast<size_t>(f == 2 ? 0 : length));
            if (f != 2) return m;
            std::this_thread::sleep_for(1ms);
        } while (std::chrono::steady_clock::now() < until);
        return m;
    }
};

TEST_F(LinkOverPty, OpenSetsRawModeWithTwoStopBits) {
    PtyRegister reg;
    // A pseudo-terminal always keeps 8 data bits and no parity, so those two
    // settings are checked on the in-memory line instead.
    ASSERT_EQ(Open(reg.Path(), 1, 38400), 1);
    termios tio{};
    ASSERT_EQ(tcgetattr(reg.SlaveFd(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B38400));
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_TRUE(tio.c_cflag & CSTOPB);
    EXPECT_TRUE(tio.c_cflag & CREAD);
    EXPECT_FALSE(tio.c_cflag & CRTSCTS);
    EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF | ICRNL | INPCK));
    EXPECT_FALSE(tio.c_oflag & OPOST);
}

TEST_F(LinkOverPty, PortIsNotShared) {
    PtyRegister reg;
    ASSERT_EQ(Open(reg.Path(), 1), 1);
    EXPECT_EQ(Open(reg.Path(), 2), -1);
    // Another program that locks the port as well is kept off too.
    int fd = ::open(reg.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
        ::close(fd);
    }
    EcrClose(1);
    EXPECT_EQ(Open(reg.Path(), 2), 2);
}

TEST_F(LinkOverPty, RefusesWhatIsNotASerialPort) {
    EXPECT_EQ(Open("/dev/null", 1), -1);
    EXPECT_EQ(Open("/nonexistent/tty", 1), -1);
    EXPECT_EQ(Open(std::string(300, 'x'), 1), -1);
}

TEST_F(LinkOverPty, ConversationByteForByte) {
    PtyRegister reg;
    ASSERT_EQ(Open(reg.Path(), 1), 1);
    reg.Send("123ABC\r");
    Message m = Poll();
    EXPECT_EQ(m.result, 0);
    EXPECT_EQ(m.channel, 1);
    EXPECT_EQ(m.text, "123ABC");
    EXPECT_EQ(reg.Receive(4), "123\r");
    // The echo of ABC is held until the register's next CR.
    EXPECT_EQ(Poll(ECR_READ_NOWAIT, 0, 20ms).result, 2);
    EXPECT_EQ(reg.Drain(), "");
    reg.Send("\r");
    Poll(ECR_READ_NOWAIT, 0, 50ms);
    EXPECT_EQ(reg.Receive(4), "ABC\r");

    // A 40-byte message goes as three lines, each pulled by a CR.
    int32_t result = 0;
    int32_t ch = 0;
    std::string msg = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";
    EXPECT_EQ(EcrWrite(&result, &ch, static_cast<int32_t>(msg.size()), msg.data()), 0);
    EXPECT_EQ(ch, 1);
    EXPECT_EQ(reg.Receive(17), msg.substr(0, 16) + "\r");
    EXPECT_EQ(reg.Drain(), "");
    reg.Send("\r");
    Poll(ECR_READ_NOWAIT, 0, 50ms);
    EXPECT_EQ(reg.Receive(17), msg.substr(16, 16) + "\r");
    reg.Send("\r");
    Poll(ECR_READ_NOWAIT, 0, 50ms);
    EXPECT_EQ(reg.Receive(9), msg.substr(32) + "\r");
    // Ready as an empty message, answered by the next call.
    reg.Send("\r");
    m = Poll(ECR_READ_NOWAIT | ECR_READ_EMPTY_MESSAGE);
    EXPECT_EQ(m.result, 0);
    EXPECT_EQ(m.text, "");
    Poll(ECR_READ_NOWAIT | ECR_READ_EMPTY_MESSAGE, 0, 20ms);
    EXPECT_EQ(reg.Receive(1), "\r");
}

// A message the register stops asking for is withdrawn: what it took is
// told, and the lines it did not take never reach it, whenever it asks.
TEST_F(LinkOverPty, QueueTellsWhatTheRegisterTookAndWithdrawsTheRest) {
    PtyRegister reg;
    ASSERT_EQ(Open(reg.Path(), 1), 1);
    reg.Send("\r");
    ASSERT_EQ(Poll(ECR_READ_NOWAIT | ECR_READ_EMPTY_MESSAGE).result, 0);
    const std::string zero = "K1=505=K2=505=K3=505=K4=505=K5=505=K";
    int32_t result = 0;
    int32_t channel = 0;
    ASSERT_EQ(EcrWrite(&result, &channel, static_cast<int32_t>(zero.size()), zero.data()), 0);
    EXPECT_EQ(reg.Receive(17), zero.substr(0, 16) + "\r");
    int32_t waiting = -9, sent = -9, taken = -9, dropped = -9;
    channel = 0;
    EXPECT_EQ(EcrQueue(&channel, 0, &waiting, &sent, &taken, &dropped), 0);
    EXPECT_EQ(channel, 1);
    EXPECT_EQ((std::vector<int32_t>{waiting, sent, taken, dropped}),
              (std::vector<int32_t>{2, 1, 0, 0}));
    EXPECT_EQ(EcrQueue(&channel, 1, &waiting, &sent, &taken, &dropped), 2);
    EXPECT_EQ((std::vector<int32_t>{waiting, sent, taken, dropped}),
              (std::vector<int32_t>{0, 1, 0, 2}));
    // The register asks again: its CR is answered with a CR, nothing more.
    reg.Send("\r");
    Poll(ECR_READ_NOWAIT, 0, 50ms);
    EXPECT_EQ(reg.Receive(1), "\r");
    EXPECT_EQ(reg.Drain(), "");
    channel = 5;
    EXPECT_EQ(EcrQueue(&channel, 0, &waiting, &sent, &taken, &dropped), -1);
}

TEST_F(LinkOverPty, BinaryBlockOf64KiBInPieces) {
    PtyRegister reg;
    ASSERT_EQ(Open(reg.Path(), 1), 1);
    std::string data(65535, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 31) ^ (i >> 8));
    std::thread sender([&] { reg.Send(std::string("|\xFF\xFF", 3) + data); });
    std::string joined;
    Message m;
    int pieces = 0;
    do {
        m = Poll(0x20, 0, 3000ms);
        ASSERT_TRUE(m.result == 9 || m.result == 0) << m.result;
        ASSERT_EQ(m.text[0], '&');
        joined += m.text.substr(1);
        ++pieces;
    } while (m.result == 9);
    sender.join();
    EXPECT_EQ(joined, data);
    EXPECT_EQ(pieces, (65535 + 191) / 192);
}

TEST_F(LinkOverPty, UnpluggedRegisterDoesNotStopTheOthers) {
    PtyRegister one;
    PtyRegister two;
    ASSERT_EQ(Open(one.Path(), 1), 1);
    ASSERT_EQ(Open(two.Path(), 2), 2);
    // The register falls silent in the middle of a line, then its cable is
    // pulled: the frame is reported cut at once, not after the frame time.
    std::chrono::steady_clock::time_point unplugged;
    std::thread unplug([&] {
        one.Send("HALF");
        std::this_thread::sleep_for(100ms);
        unplugged = std::chrono::steady_clock::now();
        one.Unplug();
    });
    Message m = Poll(0, 1);
    auto returned = std::chrono::steady_clock::now();
    unplug.join();
    EXPECT_EQ(m.result, 7);
    EXPECT_EQ(m.text, "HALF");
    EXPECT_LT(returned - unplugged, 400ms);
    EXPECT_EQ(Poll(ECR_READ_NOWAIT, 1, 0ms).result, 2);
    // A wait on the dead channel alone ends instead of hanging.
    char buffer[193];
    int32_t flags = 0;
    int32_t ch = 1;
    int32_t length = sizeof buffer;
    EXPECT_EQ(EcrRead(&flags, &ch, &length, buffer), -1);
    // A scan tells of the hang-up once.
    m = Poll();
    EXPECT_EQ(m.result, -1);
    EXPECT_EQ(m.channel, 1);

    two.Send("STILL HERE\r");
    m = Poll();
    EXPECT_EQ(m.channel, 2);
    EXPECT_EQ(m.text, "STILL HERE");
}

// A USB-serial adapter known by its /dev/serial/by-id link: pulled out, the
// scan says so; plugged in again, the same name opens the new device.
TEST_F(LinkOverPty, AHungUpPortIsToldAndItsNameOpensTheReturningDevice) {
    const std::string name = ::testing::TempDir() + "vemo-by-id-" + std::to_string(::getpid());
    auto first = std::make_unique<PtyRegister>();
    ::unlink(name.c_str());
    ASSERT_EQ(::symlink(first->Path().c_str(), name.c_str()), 0);
    ASSERT_EQ(Open(name, 1), 1);
    first->Send("BEFORE\r");
    EXPECT_EQ(Poll().text, "BEFORE");
    first->Unplug();
    Message m = Poll();
    EXPECT_EQ(m.result, -1);
    EXPECT_EQ(m.channel, 1);
    EXPECT_EQ(Poll(ECR_READ_NOWAIT, 0, 100ms).result, 2);

    EcrClose(1);
    first.reset();
    EXPECT_EQ(Open(name, 1), -1); // the device is away
    PtyRegister second;
    ::unlink(name.c_str());
    ASSERT_EQ(::symlink(second.Path().c_str(), name.c_str()), 0);
    ASSERT_EQ(Open(name, 1), 1);
    second.Send("AFTER\r");
    m = Poll();
    EXPECT_EQ(m.channel, 1);
    EXPECT_EQ(m.text, "AFTER");
    ::unlink(name.c_str());
}

// A register that pauses in the middle of a line does not hold up the
// others: the reads that must not wait go on with them and come back to the
// line when the rest of it arrives.
TEST_F(LinkOverPty, HalfALineDoesNotHoldUpTheOtherRegister) {
    PtyRegister one;
    PtyRegister two;
    ASSERT_EQ(Open(one.Path(), 1), 1);
    ASSERT_EQ(Open(two.Path(), 2), 2);
    one.Send("HAL");
    EXPECT_EQ(Poll(ECR_READ_NOWAIT, 1, 50ms).result, 2);
    two.Send("OTHER\r");
    Message m = Poll();
    EXPECT_EQ(m.result, 0);
    EXPECT_EQ(m.channel, 2);
    EXPECT_EQ(m.text, "OTHER");
    one.Send("F\r");
    m = Poll();
    EXPECT_EQ(m.result, 0);
    EXPECT_EQ(m.channel, 1);
    EXPECT_EQ(m.text, "HALF");
    Poll(ECR_READ_NOWAIT, 0, 50ms);
    EXPECT_EQ(one.Receive(5), "HALF\r");
    EXPECT_EQ(two.Receive(6), "OTHER\r");
}

TEST_F(LinkOverPty, IdleLinesAnswerAtOnce) {
    PtyRegister one;
    ASSERT_EQ(Open(one.Path(), 1), 1);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(Poll(ECR_READ_NOWAIT, 0, 0ms).result, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
}

} // namespace
