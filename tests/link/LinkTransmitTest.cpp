// The transmit side: lines of 16 bytes pulled one by one by the register's
// CRs, the queue's limits, raw mode and the pause before every write.
#include "LineCutter.h"
#include "LinkFixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace vemo::link::testing {
namespace {

constexpr int kNoWait = ECR_READ_NOWAIT;

struct CutCase {
    const char* name;
    std::string message;
    std::vector<std::string> lines; // as they leave, one per register CR
};

class LineCutting : public LinkFixture, public ::testing::WithParamInterface<CutCase> {};

TEST_P(LineCutting, SendsOneLinePerCr) {
    ASSERT_EQ(OpenChannel(1), 1);
    EXPECT_EQ(Write(GetParam().message, 1), 0);
    for (size_t i = 0; i < GetParam().lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        if (i > 0) {
            Arrive(1, "\r");
            EXPECT_EQ(Read(kNoWait).result, 2);
        }
        EXPECT_EQ(Sent(1), GetParam().lines[i] + "\r");
    }
    // When the queue is empty, the register's CR is answered with a CR.
    Arrive(1, "\r");
    Read(kNoWait);
    EXPECT_EQ(Sent(1), "\r");
}

const std::string k40 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";

INSTANTIATE_TEST_SUITE_P(
    Messages, LineCutting,
    ::testing::Values(
        CutCase{"FortyBytes", k40, {k40.substr(0, 16), k40.substr(16, 16), k40.substr(32)}},
        CutCase{"Exactly16", k40.substr(0, 16), {k40.substr(0, 16)}},
        CutCase{"Seventeen", k40.substr(0, 17), {k40.substr(0, 16), k40.substr(16, 1)}},
        CutCase{"Empty", "", {""}},
        CutCase{"QuotedWordKeptWhole", "ABCDEFGHIJKLMN\"XYZ\"", {"ABCDEFGHIJKLMN", "\"XYZ\""}},
        CutCase{"CutAfterClosingQuote", "A\"BC\"DEFGHIJKLMNOPQRS", {"A\"BC\"", "DEFGHIJKLMNOPQRS"}},
        CutCase{"LongQuotedStringProgresses",
                "\"ABCDEFGHIJKLMNOPQRST\"",
                {"\"ABCDEFGHIJKLMNO", "PQRST\""}},
        CutCase{"ZeroByteInsideALine", std::string("AB\0CD", 5), {std::string("AB\0CD", 5)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineCutter, CutsBeforeAnOpeningQuoteThatDoesNotFit) {
    const std::string data = "0123456789\"ABCDEFGH\"";
    EXPECT_EQ(NextLineCut(reinterpret_cast<const uint8_t*>(data.data()),
                          static_cast<int>(data.size()), 0),
              10);
}

TEST_F(LinkFixture, QueueOverflowDropsEverythingQueued) {
    ASSERT_EQ(OpenChannel(1), 1);
    EXPECT_EQ(Write(std::string(64, 'Q'), 1), 0);
    Sent(1);
    int32_t result = 0;
    int32_t channel = 1;
    std::string big(1100, 'B');
    EXPECT_EQ(line.At("mem1").written, "");
    EXPECT_EQ(link->Write(&result, &channel, static_cast<int32_t>(big.size()), big.data()), 1);
    EXPECT_EQ(result, 1);
    // Nothing is left to send: the register's CR is answered with a CR.
    Arrive(1, "\r");
    Read(kNoWait);
    EXPECT_EQ(Sent(1), "\r");
}

TEST_F(LinkFixture, QueueTakesAbout1020Bytes) {
    ASSERT_EQ(OpenChannel(1), 1);
    // 56 lines of 16 bytes hold 56 * 18 = 1008 bytes of the queue.
    EXPECT_EQ(Write(std::string(56 * 16, 'A'), 1), 0);
    EXPECT_EQ(Write(std::string(16, 'B'), 1), 1);
}

// The queue's last byte is never used: a lone-CR line that would need it
// overflows like any other line, so the queue never holds more than 1024
// bytes. A 13-byte line after 56 full ones brings the queue to 1023 bytes.
struct LoneCrCase {
    const char* name;
    int lastLineBytes;
    int32_t result;
};

class LoneCrOnAFullQueue : public LinkFixture, public ::testing::WithParamInterface<LoneCrCase> {};

TEST_P(LoneCrOnAFullQueue, StaysWithinTheQueue) {
    ASSERT_EQ(OpenChannel(1), 1);
    const std::string queued =
        std::string(56 * 16, 'A') + std::string(GetParam().lastLineBytes, 'Z');
    ASSERT_EQ(Write(queued, 1), 0);
    EXPECT_EQ(Write("", 1), GetParam().result);
    EXPECT_LE(link->Channel(1).txFill, kTxQueueSize - 1);
}

INSTANTIATE_TEST_SUITE_P(Fill, LoneCrOnAFullQueue,
                         ::testing::Values(LoneCrCase{"To1022", 12, 0},
                                           LoneCrCase{"To1023", 13, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkFixture, RefusalEmptiesTheQueue) {
    ASSERT_EQ(OpenChannel(1), 1);
    Arrive(1, "\r");
    Read(kNoWait);
    Sent(1);
    EXPECT_EQ(Write(k40, 1), 0);
    EXPECT_EQ(Sent(1), k40.substr(0, 16) + "\r");
    Arrive(1, "G");
    EXPECT_EQ(Read(kNoWait).text, "G");
    Arrive(1, "\r");
    Read(kNoWait);
    EXPECT_EQ(Sent(1), "\r");
}

TEST_F(LinkFixture, ReplyWaitsForTheLineOnItsWay) {
    ASSERT_EQ(OpenChannel(1), 1);
    EXPECT_EQ(Write(k40, 1), 0);
    Sent(1);
    // A text line whose CR pulls the next queued line.
    Arrive(1, "OK\r");
    EXPECT_EQ(Read(kNoWait).text, "OK");
    EXPECT_EQ(Sent(1), k40.substr(16, 16) + "\r");
}

TEST_F(LinkFixture, RawModeSendsBytesAsGiven) {
    ASSERT_EQ(OpenChannel(1), 1);
    int32_t result = 9;
    int32_t channel = 1;
    EXPECT_EQ(link->Write(&result, &channel, -1, nullptr), 9);
    EXPECT_EQ(result, 9);
    std::string data = std::string("AB\rC\"", 5) + std::string(1500, 'r');
    EXPECT_EQ(Write(data, 1), 0);
    EXPECT_EQ(Sent(1), data);
    // Raw reads deliver what came, up to a pause of 800 ms.
    Arrive(1, "\r\x02|xyz");
    Delivered d = Read(kNoWait, 1);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.text, "\r\x02|xyz");
    result = 0;
    link->Write(&result, &channel, -1, nullptr);
    Arrive(1, "XY\r");
    EXPECT_EQ(Read(kNoWait, 1).text, "XY");
}

TEST_F(LinkFixture, EveryWriteWaitsMoreThan2ms) {
    ASSERT_EQ(OpenChannel(1), 1);
    uint64_t start = line.nowMicros;
    EXPECT_EQ(Write("A", 1), 0);
    EXPECT_GT(line.nowMicros - start, 2000u);
    EXPECT_LT(line.nowMicros - start, 2100u);
}

TEST_F(LinkFixture, SlowLineGetsTheWholeWrite) {
    ASSERT_EQ(OpenChannel(1), 1);
    line.At("mem1").writeRoom = 3;
    EXPECT_EQ(Write("ABCDEFGH", 1), 0);
    // What the line did not take goes out as the station keeps polling.
    for (int i = 0; i < 5; ++i)
        Read(kNoWait);
    EXPECT_EQ(Sent(1), "ABCDEFGH\r");
}

TEST_F(LinkFixture, WritesToBadChannelsFail) {
    int32_t result = 0;
    int32_t channel = 3;
    EXPECT_EQ(link->Write(&result, &channel, 1, "A"), -1);
    EXPECT_EQ(result, -1);
    channel = 0; // nobody was heard yet
    result = 0;
    EXPECT_EQ(link->Write(&result, &channel, 1, "A"), -1);
    channel = 9;
    EXPECT_EQ(link->Write(&result, &channel, 1, "A"), -1);
}

// What became of the last message written, as the station asks for it: its
// lines waiting, sent, taken by the register's CR after they went out, and
// dropped.
struct QueueState {
    int32_t waiting = -9;
    int32_t sent = -9;
    int32_t taken = -9;
    int32_t dropped = -9;
    bool operator==(const QueueState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const QueueState& q) {
    return out << "{waiting " << q.waiting << ", sent " << q.sent << ", taken " << q.taken
               << ", dropped " << q.dropped << "}";
}

class MessageQueue : public LinkFixture {
  protected:
    void SetUp() override { ASSERT_EQ(OpenChannel(1), 1); }
    QueueState Queue(int32_t withdraw = 0, int32_t* withdrawn = nullptr) {
        QueueState q;
        int32_t channel = 1;
        const int32_t result =
            link->Queue(&channel, withdraw, &q.waiting, &q.sent, &q.taken, &q.dropped);
        if (withdrawn != nullptr) *withdrawn = result;
        return q;
    }
};

TEST_F(MessageQueue, EachLineLeavesAtACrAndTheCrAfterTheLastTakesTheMessage) {
    EXPECT_EQ(Write(k40, 1), 0);
    EXPECT_EQ(Queue(), (QueueState{2, 1, 0, 0}));
    Arrive(1, "\r");
    EXPECT_EQ(Read(kNoWait).result, 2);
    EXPECT_EQ(Queue(), (QueueState{1, 2, 1, 0}));
    Arrive(1, "\r");
    Read(kNoWait);
    EXPECT_EQ(Queue(), (QueueState{0, 3, 2, 0})) << "the last line has left, not been taken";
    // The register's answer ends in its CR: the last line has been taken.
    Arrive(1, "E\r");
    EXPECT_EQ(Read(kNoWait).text, "E");
    EXPECT_EQ(Queue(), (QueueState{0, 3, 3, 0}));
    // The library's own acknowledgement of the answer is no part of it.
    Arrive(1, "\r");
    Read(kNoWait);
    EXPECT_EQ(Queue(), (QueueState{0, 3, 3, 0}));
    EXPECT_EQ(Sent(1),
              k40.substr(0, 16) + "\r" + k40.substr(16, 16) + "\r" + k40.substr(32) + "\r" + "\r\r")
        << "each line with its CR, then the echo of E and the answer to the CR";
}

TEST_F(MessageQueue, AWithdrawnMessageNeverGoesOutAndTheLibrarysOwnLinesStay) {
    EXPECT_EQ(Write(k40, 1), 0);
    // The register speaks instead of asking: its CR takes line 1 and sends
    // line 2; the echo of its line is queued behind line 3.
    Arrive(1, "ABC\r");
    EXPECT_EQ(Read(kNoWait).text, "ABC");
    Read(kNoWait);
    EXPECT_EQ(Sent(1), k40.substr(0, 16) + "\r" + k40.substr(16, 16) + "\r");
    int32_t withdrawn = -9;
    EXPECT_EQ(Queue(1, &withdrawn), (QueueState{0, 2, 1, 1}));
    EXPECT_EQ(withdrawn, 1);
    Arrive(1, "\r");
    Read(kNoWait);
    EXPECT_EQ(Sent(1), "ABC\r") << "the echo goes, line 3 does not";
    Arrive(1, "\r");
    Read(kNoWait);
    EXPECT_EQ(Sent(1), "\r");
    EXPECT_EQ(Queue(1, &withdrawn), (QueueState{0, 2, 2, 1}));
    EXPECT_EQ(withdrawn, 0);
}

// A register switched off while a message waited for it signs on when it is
// back: the rest of that message must not go out at the CR of its
// identification, onto whatever the register does next, and the line it
// was sent while off does not count as taken (a zero message counted so
// would claim a register zeroed that never had it).
TEST_F(MessageQueue, AnIdentificationDropsTheRestOfTheMessageBeforeIt) {
    EXPECT_EQ(Write(k40, 1), 0);
    Sent(1);
    Arrive(1, "!TILL 1       05-0B   \r");
    EXPECT_EQ(Read(kNoWait).text.substr(0, 5), "!TILL");
    EXPECT_EQ(Queue(), (QueueState{0, 0, 0, 3}));
    // Its next CR takes nothing of it either.
    Arrive(1, "\r");
    Read(kNoWait);
    EXPECT_EQ(Queue(), (QueueState{0, 0, 0, 3}));
    EXPECT_EQ(Sent(1).find(k40.substr(16, 16)), std::string::npos);
}

TEST_F(MessageQueue, LinesDroppedByTheQueueCountAsDroppedAndANewMessageStartsAgain) {
    EXPECT_EQ(Write(k40, 1), 0);
    Arrive(1, "G");
    EXPECT_EQ(Read(kNoWait).text, "G");
    EXPECT_EQ(Queue(), (QueueState{0, 1, 0, 2}));
    EXPECT_EQ(Write(std::string(1100, 'B'), 1), 1);
    const QueueState overflowed = Queue();
    EXPECT_EQ(overflowed.waiting, 0);
    EXPECT_EQ(overflowed.sent, 0);
    EXPECT_GT(overflowed.dropped, 0);
    EXPECT_EQ(Write("K506=K", 1), 0);
    EXPECT_EQ(Queue(), (QueueState{0, 1, 0, 0}));
}

TEST_F(MessageQueue, ClosedOrBadChannelsTellNothing) {
    QueueState q;
    int32_t channel = 2;
    EXPECT_EQ(link->Queue(&channel, 0, &q.waiting, &q.sent, &q.taken, &q.dropped), -1);
    EXPECT_EQ(q, QueueState{});
    channel = 9;
    EXPECT_EQ(link->Queue(&channel, 1, &q.waiting, &q.sent, &q.taken, &q.dropped), -1);
    channel = 1;
    EXPECT_EQ(link->Queue(&channel, 0, nullptr, &q.sent, &q.taken, &q.dropped), -1);
    EXPECT_EQ(Queue(), (QueueState{0, 0, 0, 0})) << "nothing written yet";
}

} // namespace
} // namespace vemo::link::testing
