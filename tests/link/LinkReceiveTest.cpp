// The receive side over an in-memory register: framing, delivered messages,
// and the bytes the library sends back on its own.
#include "LinkFixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace vemo::link::testing {
namespace {

constexpr int kNoWait = ECR_READ_NOWAIT;
constexpr int kReady = ECR_READ_NOWAIT | ECR_READ_EMPTY_MESSAGE;

struct Step {
    std::string arrives; // bytes the register sends before the read
    int flags;
    int result;
    std::string text;     // delivered message
    std::string sentBack; // bytes on the line after the read
};

struct ReceiveCase {
    const char* name;
    std::vector<Step> steps;
};

class ReceiveScript : public LinkFixture, public ::testing::WithParamInterface<ReceiveCase> {};

TEST_P(ReceiveScript, DeliversAndAnswers) {
    ASSERT_EQ(OpenChannel(1), 1);
    int stepNumber = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(++stepNumber));
        Arrive(1, step.arrives);
        Delivered d = Read(step.flags);
        EXPECT_EQ(d.result, step.result);
        EXPECT_EQ(d.text, step.text);
        EXPECT_EQ(Sent(1), step.sentBack);
    }
}

const std::string kLetters30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";

INSTANTIATE_TEST_SUITE_P(
    Frames, ReceiveScript,
    ::testing::Values(
        ReceiveCase{"DigitsThenText",
                    {{"123ABC\r", kNoWait, 0, "123ABC", "123\r"},
                     {"", kNoWait, 2, "", ""},          // reply held ...
                     {"\r", kNoWait, 2, "", "ABC\r"}}}, // ... until the register's CR
        ReceiveCase{"DigitLineJoinsTheNext",
                    {{"123\r", kNoWait, 2, "", "123\r"},
                     {"ABC\r", kNoWait, 0, "123ABC", ""},
                     {"", kNoWait, 2, "", "ABC\r"}}},
        ReceiveCase{"DigitsBeforeExclamation",
                    {{"12!\r", kNoWait, 0, "12!", ""}, {"", kNoWait, 2, "", "\r"}}},
        ReceiveCase{"LoneCrAnswered", {{"\r", kNoWait, 2, "", "\r"}}},
        ReceiveCase{"LoneCrAsReady", {{"\r", kReady, 0, "", ""}, {"", kReady, 2, "", "\r"}}},
        ReceiveCase{"LeaderLine",
                    {{"\x03TOTAL\r", kNoWait, 0, "cTOTAL", ""}, {"", kNoWait, 2, "", ""}}},
        ReceiveCase{"LeaderControlBytesBecomeSpaces",
                    {{std::string("\xA5") + "A\x10"
                                            "B\x06",
                      kNoWait, 0, "fA B", ""}}},
        ReceiveCase{"QuotedLine",
                    {{"\"ABC\"\r", kNoWait, 0, "\"ABC\"", ""}, {"", kNoWait, 2, "", "ABCI\r"}}},
        ReceiveCase{"QuotedLineWithoutCr",
                    {{"\"ABC\"\x02", kNoWait, 0, "cABC\"", ""}, {"", kNoWait, 2, "", ""}}},
        ReceiveCase{"LongLeaderLine",
                    {{"\x02" + kLetters30 + "\r", kNoWait, 0, "b" + kLetters30.substr(0, 24), ""},
                     {"", kNoWait, 0, kLetters30.substr(24), ""}}},
        ReceiveCase{"FullLeaderLinesBackToBack",
                    {{"\x02" + kLetters30.substr(0, 24) + "\x03" + kLetters30.substr(0, 24),
                      kNoWait, 0, "b" + kLetters30.substr(0, 24), ""},
                     {"", kNoWait, 0, "c" + kLetters30.substr(0, 24), ""}}},
        ReceiveCase{"CrAfterAFullLeaderLineIsAFrameOfItsOwn",
                    {{"\x02" + kLetters30.substr(0, 24) + "\r", kReady, 0,
                      "b" + kLetters30.substr(0, 24), ""},
                     {"", kReady, 0, "", ""}}},
        ReceiveCase{"Filler", {{"\xFF", kNoWait, 2, "", ""}}},
        ReceiveCase{"Signals",
                    {{"\x08", kNoWait, 0, "h", ""},
                     {"(", kNoWait, 0, "h", ""},
                     {"\xC9", kNoWait, 0, "h", ""}}},
        ReceiveCase{"TextEchoed",
                    {{"HELLO\r", kNoWait, 0, "HELLO", ""}, {"", kNoWait, 2, "", "HELLO\r"}}},
        ReceiveCase{"NoEchoForExecuted",
                    {{"E12\r", kNoWait, 0, "E12", ""}, {"", kNoWait, 2, "", "\r"}}},
        ReceiveCase{"NoEchoForHash",
                    {{"AB#\r", kNoWait, 0, "AB#", ""}, {"", kNoWait, 2, "", "\r"}}},
        ReceiveCase{"NoDigitAcknowledgement",
                    {{"123\r", kNoWait | ECR_READ_NO_DIGIT_ACK, 0, "123", ""},
                     {"", kNoWait | ECR_READ_NO_DIGIT_ACK, 2, "", "123\r"}}},
        ReceiveCase{
            "LineOver80Bytes",
            {{std::string(85, 'A') + "\r", kNoWait, 4, std::string(80, 'A'), ""},
             // The reply goes out 16 bytes at a time, the first at once
             // and the next at the CR that ends the rest of the long
             // line, which is a frame of its own.
             {"", kNoWait, 0, "AAAA", std::string(16, 'A') + "\r" + std::string(16, 'A') + "\r"}}},
        ReceiveCase{"RefusalDropsQueue", {{"G", kNoWait, 0, "G", ""}}},
        ReceiveCase{"BinaryBlock", {{std::string("|\x05\x00HELLO", 8), kNoWait, 0, "&HELLO", ""}}},
        ReceiveCase{"BinaryBlockInTwoArrivals",
                    {{std::string("|\x05\x00HE", 5), kNoWait, 2, "", ""},
                     {"LLO", kNoWait, 0, "&HELLO", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkFixture, BinaryBlockComesInPiecesOfTheBuffer) {
    ASSERT_EQ(OpenChannel(1), 1);
    std::string data(400, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    Arrive(1, std::string("|\x90\x01", 3) + data);
    std::string joined;
    std::vector<std::pair<int, size_t>> pieces;
    for (int i = 0; i < 3; ++i) {
        Delivered d = Read(kNoWait);
        ASSERT_FALSE(d.text.empty());
        EXPECT_EQ(d.text[0], '&');
        pieces.emplace_back(d.result, d.text.size());
        joined += d.text.substr(1);
    }
    EXPECT_EQ(pieces, (std::vector<std::pair<int, size_t>>{{9, 193}, {9, 193}, {0, 17}}));
    EXPECT_EQ(joined, data);
    EXPECT_EQ(Sent(1), "");
}

TEST_F(LinkFixture, ZeroLengthMeans65536) {
    ASSERT_EQ(OpenChannel(1), 1);
    std::string data(65536, 'x');
    Arrive(1, std::string("|\x00\x00", 3) + data + "NEXT\r");
    size_t total = 0;
    Delivered d;
    do {
        d = Read(0); // blocking: waits for more pieces as the buffer drains
        total += d.text.size() - 1;
    } while (d.result == 9);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(total, data.size());
    EXPECT_EQ(Read(kNoWait).text, "NEXT");
}

TEST_F(LinkFixture, CapacityCutsText) {
    ASSERT_EQ(OpenChannel(1), 1);
    Arrive(1, "ABCDEFGHIJKL\r");
    Delivered d = Read(kNoWait, 0, 10);
    EXPECT_EQ(d.result, 4);
    EXPECT_EQ(d.text, "ABCDEFGHI");
}

// Time-outs inside frames. The clock only moves while the link waits, so the
// 800 ms are exact and cost nothing. A blocking read waits for them.
TEST_F(LinkFixture, TextLineTimesOutAfter800ms) {
    ASSERT_EQ(OpenChannel(1), 1);
    Arrive(1, "ABC");
    line.SendLater("mem1", 799, "D");
    uint64_t start = line.nowMicros;
    Delivered d = Read(0);
    EXPECT_EQ(d.result, 7);
    EXPECT_EQ(d.text, "ABCD");
    EXPECT_GE(line.nowMicros - start, (799 + 800) * 1000u);
    EXPECT_LT(line.nowMicros - start, (799 + 803) * 1000u);
    // Slept on the port, not spun on the clock.
    EXPECT_GE(line.sleptMicros, (799 + 800) * 1000u);
    // No acknowledgement for a broken line.
    Arrive(1, "X\r");
    EXPECT_EQ(Read(kNoWait).text, "X");
    EXPECT_EQ(Sent(1), "");
}

TEST_F(LinkFixture, LeaderLineTimeOutDelivers) {
    ASSERT_EQ(OpenChannel(1), 1);
    Arrive(1, "\x02"
              "ABC");
    Delivered d = Read(0);
    EXPECT_EQ(d.result, 7);
    EXPECT_EQ(d.text, "bABC");
}

// A frame whose bytes come in two parts. A read that must not wait does not
// wait for the rest: the link keeps what came and takes the frame up again
// at a later read, on this channel or in a scan. The clock is moved by hand
// between reads, as the station's timer would find it.
struct SplitFrameCase {
    const char* name;
    std::string first;
    std::string rest;
    std::string whole;    // delivered once the rest came
    std::string sentBack; // on the line after that read
    std::string echo;     // on the line after the read that follows
    std::string cut;      // delivered with result 7 when the rest never comes
};

void PrintTo(const SplitFrameCase& c, std::ostream* os) {
    *os << c.name;
}

class SplitFrame : public LinkFixture, public ::testing::WithParamInterface<SplitFrameCase> {
  protected:
    void SetUp() override {
        ASSERT_EQ(OpenChannel(1), 1);
        ASSERT_EQ(OpenChannel(2), 2);
    }
    void Pause(uint64_t ms) { line.nowMicros += ms * 1000; }
};

TEST_P(SplitFrame, FirstPartGivesNothingAtOnceAndTheWholeFrameFollows) {
    const SplitFrameCase& c = GetParam();
    Arrive(1, c.first);
    const uint64_t start = line.nowMicros;
    Delivered d = Read(kNoWait);
    EXPECT_EQ(d.result, 2);
    EXPECT_EQ(d.text, "");
    // No wait at all: the clock moves only while the link waits or sleeps.
    EXPECT_EQ(line.nowMicros, start);
    EXPECT_EQ(line.sleptMicros, 0u);
    Pause(799);
    EXPECT_EQ(Read(kNoWait, 1).result, 2);
    Arrive(1, c.rest);
    d = Read(kNoWait);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.channel, 1);
    EXPECT_EQ(d.text, c.whole);
    EXPECT_EQ(Sent(1), c.sentBack);
    EXPECT_EQ(Read(kNoWait, 1).result, 2);
    EXPECT_EQ(Sent(1), c.echo);
}

TEST_P(SplitFrame, RestLaterThan800msGivesTheTimeOutWithWhatCame) {
    const SplitFrameCase& c = GetParam();
    Arrive(1, c.first);
    EXPECT_EQ(Read(kNoWait).result, 2);
    Pause(801);
    Delivered d = Read(kNoWait);
    EXPECT_EQ(d.result, 7);
    EXPECT_EQ(d.channel, 1);
    EXPECT_EQ(d.text, c.cut);
    // The broken frame is neither answered nor part of the next one.
    Arrive(1, "NEXT\r");
    d = Read(kNoWait);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.text, "NEXT");
    EXPECT_EQ(Sent(1), "");
}

TEST_P(SplitFrame, OtherRegistersAreHeardMeanwhile) {
    const SplitFrameCase& c = GetParam();
    Arrive(1, c.first);
    Arrive(2, "OTHER\r");
    // The scan starts at channel 1 and finds its frame half received.
    Delivered d = Read(kNoWait);
    EXPECT_EQ(d.channel, 2);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.text, "OTHER");
    // A blocking read sleeps on every port and wakes for whoever speaks.
    line.SendLater("mem2", 300, "MORE\r");
    const uint64_t start = line.nowMicros;
    d = Read(0);
    EXPECT_EQ(d.channel, 2);
    EXPECT_EQ(d.text, "MORE");
    EXPECT_EQ(line.nowMicros - start, 300000u);
    EXPECT_EQ(Sent(2), "OTHER\r");
    line.SendLater("mem1", 400, c.rest);
    d = Read(0);
    EXPECT_EQ(d.channel, 1);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.text, c.whole);
    EXPECT_EQ(Sent(1), c.sentBack);
    EXPECT_EQ(Sent(2), "MORE\r");
}

// A channel put into raw mode in the middle of a frame reads what came of it
// as raw data, and a frame after the return to line mode starts afresh.
TEST_P(SplitFrame, GoingRawMakesTheBytesSoFarRawData) {
    const SplitFrameCase& c = GetParam();
    Arrive(1, c.first);
    EXPECT_EQ(Read(kNoWait).result, 2);
    int32_t mode = kModeRaw;
    int32_t channel = 1;
    link->Write(&mode, &channel, -1, nullptr);
    Delivered d = Read(kNoWait, 1);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.text, c.first);
    mode = kModeLine;
    link->Write(&mode, &channel, -1, nullptr);
    Arrive(1, "NEXT\r");
    EXPECT_EQ(Read(kNoWait).text, "NEXT");
}

const std::string kLetters24 = "ABCDEFGHIJKLMNOPQRSTUVWX";

INSTANTIATE_TEST_SUITE_P(
    Frames, SplitFrame,
    ::testing::Values(SplitFrameCase{"TextLine", "ABC", "DEF\r", "ABCDEF", "", "ABCDEF\r", "ABC"},
                      SplitFrameCase{"TextLineAfterItsFirstByte", "A", "BC\r", "ABC", "", "ABC\r",
                                     "A"},
                      // Digits are acknowledged once the line is whole, the rest held.
                      SplitFrameCase{"DigitsThenText", "12", "3AB\r", "123AB", "123\r", "", "12"},
                      SplitFrameCase{"LeaderLine", "\x03TO", "TAL\r", "cTOTAL", "", "", "cTO"},
                      SplitFrameCase{"LeaderAlone", "\x02", "AB\r", "bAB", "", "", "b"},
                      SplitFrameCase{"QuotedLine", "\"AB", "C\"\r", "\"ABC\"", "", "ABCI\r", "cAB"},
                      SplitFrameCase{"FullLeaderLine", "\x02" + kLetters24.substr(0, 10),
                                     kLetters24.substr(10) + "\x02", "b" + kLetters24, "", "",
                                     "b" + kLetters24.substr(0, 10)},
                      SplitFrameCase{"BinaryBlockLength", "|\x05", std::string("\x00HELLO", 6),
                                     "&HELLO", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The frame's time runs from its last byte, not from its first.
TEST_F(LinkFixture, EachByteOfAFrameGivesItAnother800ms) {
    ASSERT_EQ(OpenChannel(1), 1);
    Arrive(1, "ABC");
    EXPECT_EQ(Read(kNoWait).result, 2);
    line.nowMicros += 500000;
    Arrive(1, "D");
    EXPECT_EQ(Read(kNoWait).result, 2);
    line.nowMicros += 800000;
    EXPECT_EQ(Read(kNoWait).result, 2);
    line.nowMicros += 1000;
    Delivered d = Read(kNoWait);
    EXPECT_EQ(d.result, 7);
    EXPECT_EQ(d.text, "ABCD");
}

struct BrokenBlockCase {
    const char* name;
    std::string arrives;
};

class BrokenBlock : public LinkFixture, public ::testing::WithParamInterface<BrokenBlockCase> {};

TEST_P(BrokenBlock, IsDroppedAndTheNextFrameReadsClean) {
    ASSERT_EQ(OpenChannel(1), 1);
    Arrive(1, GetParam().arrives);
    line.SendLater("mem1", 900, "NEXT\r");
    Delivered d = Read(0);
    EXPECT_EQ(d.result, 7);
    d = Read(0);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.text, "NEXT");
}

INSTANTIATE_TEST_SUITE_P(Frames, BrokenBlock,
                         ::testing::Values(BrokenBlockCase{"NoLength", "|"},
                                           BrokenBlockCase{"HalfLength", "|\x10"},
                                           BrokenBlockCase{"ShortData", std::string("|\x10\x00"
                                                                                    "ABC",
                                                                                    6)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkFixture, BrokenBlockAfterAPieceReportsThePieceFirst) {
    ASSERT_EQ(OpenChannel(1), 1);
    Arrive(1, std::string("|\x00\x01", 3) + std::string(200, 'z'));
    Delivered d = Read(kNoWait);
    EXPECT_EQ(d.result, 9);
    EXPECT_EQ(d.text.size(), 193u);
    EXPECT_EQ(Read(kNoWait).result, 2); // still within the frame time
    EXPECT_EQ(Read(0).result, 7);
}

TEST_F(LinkFixture, HungUpRegisterCutsTheFrameAtOnce) {
    ASSERT_EQ(OpenChannel(1), 1);
    ASSERT_EQ(OpenChannel(2), 2);
    Arrive(1, "ABC");
    line.At("mem1").hungUp = true;
    Arrive(2, "OTHER\r");
    uint64_t start = line.nowMicros;
    Delivered d = Read(kNoWait, 1);
    EXPECT_EQ(d.result, 7);
    EXPECT_EQ(d.text, "ABC");
    EXPECT_LT(line.nowMicros - start, 10000u);
    EXPECT_EQ(Read(kNoWait, 1).result, 2);
    EXPECT_EQ(Read(kNoWait).result, -1); // the scan tells of the hang-up
    d = Read(kNoWait);
    EXPECT_EQ(d.channel, 2);
    EXPECT_EQ(d.text, "OTHER");
}

TEST_F(LinkFixture, AScanReportsAHangUpOnceAfterTheDevicesLastMessage) {
    ASSERT_EQ(OpenChannel(1), 1);
    ASSERT_EQ(OpenChannel(2), 2);
    Arrive(1, "LAST\r");
    line.At("mem1").hungUp = true;
    Delivered d = Read(kNoWait);
    EXPECT_EQ(d.channel, 1);
    EXPECT_EQ(d.text, "LAST");
    d = Read(kNoWait);
    EXPECT_EQ(d.result, -1);
    EXPECT_EQ(d.channel, 1);
    EXPECT_EQ(d.text, "");
    // Once: the others are served as before, and a read naming the channel
    // keeps its old answers.
    EXPECT_EQ(Read(kNoWait).result, 2);
    Arrive(2, "OTHER\r");
    d = Read(kNoWait);
    EXPECT_EQ(d.channel, 2);
    EXPECT_EQ(d.text, "OTHER");
    EXPECT_EQ(Read(kNoWait, 1).result, 2);

    // A new open of the channel is a new device: its hang-up is told again,
    // and a blocking scan ends with it instead of waiting on the silent rest.
    link->Close(1);
    line.At("mem1").hungUp = false;
    ASSERT_EQ(OpenChannel(1), 1);
    EXPECT_EQ(Read(kNoWait).result, 2);
    line.At("mem1").hungUp = true;
    d = Read(0);
    EXPECT_EQ(d.result, -1);
    EXPECT_EQ(d.channel, 1);
}

TEST_F(LinkFixture, WaitingOnNothingThatCanDeliverFails) {
    ASSERT_EQ(OpenChannel(1), 1);
    line.At("mem1").hungUp = true;
    EXPECT_EQ(Read(0, 1).result, -1);
    EXPECT_EQ(Read(0, 3).result, -1); // closed channel
    link->Close(0);
    EXPECT_EQ(Read(0).result, -1);
}

TEST_F(LinkFixture, BlockingReadSleepsUntilTheMessage) {
    ASSERT_EQ(OpenChannel(1), 1);
    ASSERT_EQ(OpenChannel(2), 2);
    line.SendLater("mem2", 5000, "LATE\r");
    Delivered d = Read(0);
    EXPECT_EQ(d.channel, 2);
    EXPECT_EQ(d.text, "LATE");
    // The time went by in waits, not in polls of the clock.
    EXPECT_GE(line.sleptMicros, 4990000u);
}

// A blocking read that swallows a frame (a filler byte, a line of digits kept
// for the next line) goes on with what is buffered instead of sleeping.
struct SwallowedCase {
    const char* name;
    std::string arrives;
    std::string text;
    bool hungUp;
};

class SwallowedFrames : public LinkFixture, public ::testing::WithParamInterface<SwallowedCase> {};

TEST_P(SwallowedFrames, BufferedMessageComesAtOnce) {
    ASSERT_EQ(OpenChannel(1), 1);
    Arrive(1, GetParam().arrives);
    // A register unplugged after sending still has its last message read.
    line.At("mem1").hungUp = GetParam().hungUp;
    uint64_t start = line.nowMicros;
    Delivered d = Read(0);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.text, GetParam().text);
    // Only the write gap of a digit acknowledgement, no idle wait.
    EXPECT_LT(line.nowMicros - start, 20000u);
}

const std::string kFiller = "\xFF";

INSTANTIATE_TEST_SUITE_P(
    Frames, SwallowedFrames,
    ::testing::Values(SwallowedCase{"Filler", kFiller + "AB\r", "AB", false},
                      SwallowedCase{"Digits", "123\rAB\r", "123AB", false},
                      SwallowedCase{"FillerAndDigits", kFiller + "123\rAB\r", "123AB", false},
                      SwallowedCase{"ManyFillers", std::string(5, '\xFF') + "AB\r", "AB", false},
                      SwallowedCase{"FillerThenHangUp", kFiller + "AB\r", "AB", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkFixture, ScanStartsAtTheChannelServedLast) {
    for (int n = 1; n <= 3; ++n)
        ASSERT_EQ(OpenChannel(n), n);
    Arrive(2, "A\r");
    EXPECT_EQ(Read(kNoWait).channel, 2);
    Arrive(1, "B\r");
    Arrive(2, "C\r");
    Arrive(3, "D\r");
    std::vector<int> order;
    for (int i = 0; i < 2; ++i)
        order.push_back(Read(kNoWait).channel);
    EXPECT_EQ(order, (std::vector<int>{2, 3}));
    // Channel 2's echoes went out on channel 2 before the scan moved on.
    EXPECT_EQ(Sent(2), "A\rC\r");
    // A write to "channel 0" answers the register heard last, in place of
    // the echo it would have had.
    EXPECT_EQ(Write("X"), 0);
    EXPECT_EQ(Sent(3), "X\r");
    EXPECT_EQ(Read(kNoWait).channel, 1);
}

} // namespace
} // namespace vemo::link::testing
