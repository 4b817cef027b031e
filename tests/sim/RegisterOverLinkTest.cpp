// The emulated register seen from the station: through the link library's
// four exports, over a pseudo-terminal, as the engine will see it.

#include "DumpReader.h"
#include "StationSide.h"

#include "VemoInterf.h"
#include "sim/RegisterEmulator.h"

#include "KeyedText.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using vemo::sim::EmulatedRegister;
using vemo::sim::RegisterEmulator;
using vemo::sim::RegisterMemory;
using vemo::sim::RegisterStatus;

namespace {

// The service code between enters that the register asks of requests; the interpreter test shows
// another code refused.
const std::string kService = "=73184=";

// request("920") is the 0x0A byte followed by 920=73184=.
std::string request(const char* code) {
    return "\x0A" + std::string(code) + kService;
}

// Pads with blanks to the width, and cuts a longer text down to the width.
std::string padded(const std::string& text, size_t width) {
    std::string out = text;
    out.resize(width, ' ');
    return out;
}

// One register with distinct values in most fields, so that each dump can be checked at its
// offsets. PLU 600 is the model's last, cashier 2 and tender 2 carry figures, and hour 23 holds an
// amount above 32 bits.
RegisterMemory shopRegister() {
    RegisterMemory m;
    m.name = "TILL ONE";
    m.model.pluCount = 600;
    m.model.departmentCount = 8;
    m.model.headerLineCount = 5;
    m.model.cashierNameLength = 10;
    m.model.vatCount = 4;
    m.resizeToModel();
    m.plus[0] = {"MILK", 1, true, false, 150, 0, 12000, 5000, "8001234567895"};
    m.plus[1] = {"GIFT", 6, false, true, 0, 2500, 3000, 0, ""};
    m.plus[119] = {"TEA", 3, false, false, 300, 0, 0, 40000, "42"};
    m.plus[599] = {"LAST", 0, false, false, 1, 0, 0, 0, ""};
    m.departments[1] = {"DAIRY", 1, false, 0, 0, 0, 0};
    m.departments[2] = {"FRUIT", 2, true, 300, 4500, 15, 9};
    m.cashiers[1].name = "MARCO";
    m.cashiers[1].gross = 8120;
    m.cashiers[1].net = 8000;
    m.cashiers[1].loan = 5000;
    m.cashiers[1].pickup = -300;
    m.cashiers[1].cash = 7120;
    m.cashiers[1].tender = {1000, 200, 30, 4, 0, 0, 0, 0};
    m.cashiers[4].gross = 10;
    m.headerLines[0] = "CORNER GROCERY";
    m.trailerLine = "SEE YOU SOON";
    m.messages[9] = "LAST MESSAGE";
    m.options.vatRates = {2200, 1000, 400, 0};
    m.options.idleTimeOff = true;
    m.options.closingLine = true;
    m.options.setupByte = 0x5A;
    m.options.amountDecimals = 2;
    m.options.fiscal = true;
    m.options.enabledCashiers = 6;
    m.options.printerOptions = 0x1234;
    m.totals.discountAmount = 11;
    m.totals.refundCount = 3;
    m.totals.cashAmount = 20350;
    m.totals.cashCount = 31;
    m.totals.tenderAmount = {3000, 77, 5, 0, 0, 0, 0, 0};
    m.totals.tenderCount = {1, 2, 3, 0, 0, 0, 0, 0};
    // −4294967297 needs a negative top word in its 48-bit form.
    m.totals.dailyNetTotal = -4294967296LL - 1;
    m.totals.hourReceipts[23] = 9;
    m.totals.hourAmount[23] = 123456789012LL;
    m.tenders[1] = {"DOLLAR", 2, 3, true, 10850};
    return m;
}

// A 150 ms keep-alive lets awaitReady return quickly. The default comes about once a second, as
// the keep-alive test shows.
EmulatedRegister::Timing quickTiming() {
    EmulatedRegister::Timing timing;
    timing.keepAlive = 150ms;
    return timing;
}

class RegisterOverLink : public ::testing::Test {
  protected:
    // Builds one register on channel 1 and opens the station on its port; signOnAtPowerUp and
    // timing are for the tests that restart it.
    void start(RegisterMemory memory, bool signOnAtPowerUp = false,
               EmulatedRegister::Timing timing = quickTiming()) {
        emulator = std::make_unique<RegisterEmulator>(
            std::vector<RegisterEmulator::RegisterSetup>{{std::move(memory), signOnAtPowerUp}},
            timing);
        station = std::make_unique<StationSide>(emulator->slavePath(1));
        ASSERT_TRUE(station->isOpen());
    }
    void SetUp() override { start(shopRegister()); }
    // Two tests call this early in order to rebuild, and the framework's own call then resets the
    // objects they made.
    void TearDown() override {
        station.reset(); // closes the library's channels before the ports go
        emulator.reset();
    }
    RegisterStatus status() { return emulator->status(1); }
    // Sends a record at the register's next ready; its answer is left to the
    // next read.
    void send(const std::string& record) {
        ASSERT_TRUE(station->awaitReady()) << "no ready before " << record;
        station->write(record);
    }

    std::unique_ptr<RegisterEmulator> emulator;
    std::unique_ptr<StationSide> station;
};

// One dump request: prepare edits the memory before it is set, and size is the exact byte count
// the dump must have.
struct DumpCase {
    const char* name;
    std::string record;
    std::function<void(RegisterMemory&)> prepare;
    size_t size;
    std::function<void(const DumpReader&)> check;
};

std::vector<DumpCase> dumpCases() {
    return {
        {"PLUs 1-500", request("927"), [](RegisterMemory&) {}, 16000,
         [](const DumpReader& d) {
             // PLU records are 32 bytes each: an 11-byte name, a flag byte, int32 fields at 12, 16
             // and 20, a packed bar code from 24, and byte 31. Five hundred of them make the 16000
             // bytes.
             EXPECT_EQ(d.textAt(0, 11), padded("MILK", 11));
             EXPECT_EQ(d.byteAt(11), 0x11u); // department 2, single item
             EXPECT_EQ(d.int32At(12), 150);
             EXPECT_EQ(d.int32At(16), 12000);
             EXPECT_EQ(d.int32At(20), 5000);
             EXPECT_EQ(d.barCodeAt(24), "8001234567895");
             EXPECT_EQ(d.byteAt(30) & 0x0Fu, 0u); // the fourteenth nibble is not a digit
             EXPECT_EQ(d.byteAt(31), 0u);
             EXPECT_EQ(d.byteAt(32 + 11), 0x26u); // department 7, open price
             EXPECT_EQ(d.int32At(32 + 12), 2500); // its sold amount, not a price
             // PLU 3, at offset 64, is not set and reads as zeros; PLU 120 starts at 119 × 32.
             EXPECT_TRUE(d.allZeroFrom(64, 32));
             EXPECT_EQ(d.barCodeAt(119 * 32 + 24), "42");
         }},
        {"PLUs 501-1000 past the model's 600", request("928"), [](RegisterMemory&) {}, 16000,
         [](const DumpReader& d) {
             // In dump 928, PLU 600 is the 100th record, at 99 × 32. The 400 records for PLUs 601
             // to 1000, which the model lacks, are zeros.
             EXPECT_EQ(d.textAt(99 * 32, 4), "LAST");
             EXPECT_TRUE(d.allZeroFrom(100 * 32, 400 * 32));
         }},
        {"departments", request("920"), [](RegisterMemory&) {}, 8 * 32,
         [](const DumpReader& d) {
             // FRUIT is department 3, so its 32-byte record starts at 64; bytes 24 to 30 are zero,
             // and byte 31 holds 9.
             EXPECT_EQ(d.textAt(64, 11), padded("FRUIT", 11));
             EXPECT_EQ(d.byteAt(64 + 11), 0x12u);
             EXPECT_EQ(d.int32At(64 + 12), 300);
             EXPECT_EQ(d.int32At(64 + 16), 4500);
             EXPECT_EQ(d.int32At(64 + 20), 15);
             EXPECT_TRUE(d.allZeroFrom(64 + 24, 7));
             EXPECT_EQ(d.byteAt(64 + 31), 9u);
         }},
        {"cashiers without currencies", request("921"), [](RegisterMemory&) {}, 20 * (10 + 6 * 6),
         [](const DumpReader& d) {
             // Records are 10 + 6 × 6 = 46 bytes, so r = 46 is cashier 2. Gross, loan, pickup and
             // cash come in 6-byte fields from 10, then tenders 1 and 2. Net is not in this
             // layout.
             const size_t r = 46;
             EXPECT_EQ(d.textAt(r, 10), padded("MARCO", 10));
             EXPECT_EQ(d.int48At(r + 10), 8120);
             EXPECT_EQ(d.int48At(r + 16), 5000);
             EXPECT_EQ(d.int48At(r + 22), -300);
             EXPECT_EQ(d.int48At(r + 28), 7120);
             EXPECT_EQ(d.int48At(r + 34), 1000);
             EXPECT_EQ(d.int48At(r + 40), 200);
         }},
        {"cashier report variant with three currencies",
         "\x0C"
         "0=921" +
             kService,
         [](RegisterMemory& m) { m.model.currencyCount = 3; }, 20 * (10 + 6 * 8),
         [](const DumpReader& d) {
             // Three currencies widen a record to 58 bytes. Net comes in at 16 after gross, which
             // pushes loan to 22 and cash to 34, and tender 3, holding 30, lands at 52.
             const size_t r = 58;
             EXPECT_EQ(d.int48At(r + 10), 8120);
             EXPECT_EQ(d.int48At(r + 16), 8000); // net comes with currencies
             EXPECT_EQ(d.int48At(r + 22), 5000);
             EXPECT_EQ(d.int48At(r + 34), 7120);
             EXPECT_EQ(d.int48At(r + 52), 30);
         }},
        {"header and trailer", request("922"), [](RegisterMemory&) {}, 6 * 18,
         [](const DumpReader& d) {
             // Five header lines and the trailer take 18 bytes each, so the trailer starts at 5 ×
             // 18.
             EXPECT_EQ(d.textAt(0, 18), padded("CORNER GROCERY", 18));
             EXPECT_EQ(d.textAt(5 * 18, 18), padded("SEE YOU SOON", 18));
         }},
        {"messages", request("923"), [](RegisterMemory&) {}, 10 * 19,
         [](const DumpReader& d) { EXPECT_EQ(d.textAt(9 * 19, 18), padded("LAST MESSAGE", 18)); }},
        {"VAT and options", request("924"), [](RegisterMemory&) {}, 768,
         [](const DumpReader& d) {
             // The signed 16-bit VAT rates run from 104, two bytes apart, so the third rate, 400,
             // is at 108. The daily net total sits at 248 in 48 bits.
             EXPECT_EQ(d.byteAt(33) & 0x0Cu, 0x0Cu);
             EXPECT_EQ(d.int16At(104), 2200);
             EXPECT_EQ(d.int16At(108), 400);
             EXPECT_EQ(d.int48At(248), -4294967296LL - 1);
             EXPECT_EQ(d.byteAt(294), 0x5Au);
             EXPECT_EQ(d.byteAt(300), 2u);
             EXPECT_EQ(d.byteAt(641) & 0x80u, 0x80u);
             EXPECT_EQ(d.byteAt(643), 6u);
             EXPECT_EQ(d.uint16At(674), 0x1234u);
         }},
        {"totals", request("925"), [](RegisterMemory&) {}, 1152,
         [](const DumpReader& d) {
             // Hours are 10 bytes apart, an int32 receipt count followed by an int48 amount. So
             // hour 23 starts at 782 + 230, and its amount at 786 + 230.
             EXPECT_EQ(d.int48At(82), 11);
             EXPECT_EQ(d.int16At(112), 3);
             EXPECT_EQ(d.int48At(126), 20350);
             EXPECT_EQ(d.int48At(132), 3000); // check
             EXPECT_EQ(d.int48At(138), 77);   // other tenders
             EXPECT_EQ(d.int16At(144), 31);   // cash count
             EXPECT_EQ(d.int16At(148), 2);
             EXPECT_EQ(d.int32At(782 + 230), 9);
             EXPECT_EQ(d.int48At(786 + 230), 123456789012LL);
         }},
        {"model data", request("926"), [](RegisterMemory&) {}, 48,
         [](const DumpReader& d) {
             // The model's counts come back as set in shopRegister: 4 VAT rates at 2, 8
             // departments at 27, 600 PLUs at 28, 5 header lines at 31, and names of 10 at 32.
             EXPECT_EQ(d.byteAt(2), 4u);
             EXPECT_EQ(d.byteAt(22) & 0x02u, 0x02u);
             EXPECT_EQ(d.byteAt(27), 8u);
             EXPECT_EQ(d.uint16At(28), 600u);
             EXPECT_EQ(d.byteAt(31), 5u);
             EXPECT_EQ(d.byteAt(32), 10u);
             EXPECT_EQ(d.byteAt(33), 1u);
         }},
        {"sales memory check with sales", request("931"), [](RegisterMemory&) {}, 32,
         [](const DumpReader& d) { EXPECT_FALSE(d.allZeroFrom(0, 32)); }},
        {"sales memory check after zeroing", request("931"),
         [](RegisterMemory& m) {
             // With every sales counter and total zeroed, the 32-byte check reads all zero, where
             // the case before finds it non-zero.
             for (auto& plu : m.plus)
                 plu.soldQuantity = plu.soldAmount = 0;
             for (auto& dept : m.departments)
                 dept.soldAmount = 0, dept.itemsSold = 0;
             m.totals = {};
         },
         32, [](const DumpReader& d) { EXPECT_TRUE(d.allZeroFrom(0, 32)); }},
        {"tenders", request("945"), [](RegisterMemory& m) { m.model.currencyCount = 2; }, 2 * 18,
         [](const DumpReader& d) {
             // Two currencies give two 18-byte tender records; DOLLAR is the second one, at offset
             // 18.
             EXPECT_EQ(d.textAt(18, 11), padded("DOLLAR", 11));
             EXPECT_EQ(d.byteAt(18 + 11), 0x2Eu); // 2 decimals, rate decimals 3, foreign
             EXPECT_EQ(d.int32At(18 + 12), 10850);
             EXPECT_TRUE(d.allZeroFrom(18 + 16, 2));
         }},
    };
}

} // namespace

TEST_F(RegisterOverLink, EveryRequestIsAnsweredWithItsLayout) {
    send("\x05"
         "204==");
    for (const DumpCase& c : dumpCases()) {
        SCOPED_TRACE(c.name);
        RegisterMemory memory = shopRegister();
        c.prepare(memory);
        // Each case sets its own prepared memory on the running register, so the setup of one case
        // does not reach the next.
        emulator->setMemory(1, memory);
        std::vector<int32_t> results;
        std::vector<uint8_t> data = station->dump(c.record, &results);
        ASSERT_EQ(data.size(), c.size);
        // One frame per dump: full pieces with more to follow, the last one 0.
        ASSERT_FALSE(results.empty());
        EXPECT_EQ(results.back(), 0);
        // There is one result per 192-byte piece, rounded up: 16000 bytes give (16000 + 191) / 192
        // = 84 results, and 256 bytes give 2.
        EXPECT_EQ(results.size(), (c.size + 191) / 192);
        c.check(DumpReader(data));
    }
}

TEST_F(RegisterOverLink, ProgrammingLinesChangeTheMemory) {
    EXPECT_EQ(station->request("627=0=K").bytes, "E");
    send("601=");
    send(keyed("BAKERY") + "=");
    // A bare enter steps past department 2, which keeps DAIRY.
    send("=");
    send(keyed("FRUIT & VEG") + "=");
    send("X");
    send("602=");
    send("250=");
    send("X");
    // One record over two lines: the second goes out at the register's CR.
    EXPECT_EQ(station->request("611=7=" + keyed("CHOCOLATE B") + "=XK").bytes, "E");
    send("617=");
    send("1=");
    // Bar codes start from PLU 1. This record sets PLU 1, the bare enter leaves PLU 2 without a
    // code, and the next record sets PLU 3 and ends with XK.
    send("4006381333931==");
    send("=");
    EXPECT_EQ(station->request("977123456789==XK").bytes, "E");
    EXPECT_EQ(station->request("627=1=K").bytes, "E");
    ASSERT_TRUE(station->awaitReady());

    RegisterMemory m = emulator->memory(1);
    EXPECT_EQ(m.departments[0].description, "BAKERY");
    EXPECT_EQ(m.departments[1].description, "DAIRY");
    EXPECT_EQ(m.departments[2].description, "FRUIT & VEG");
    EXPECT_EQ(m.departments[0].price, 250u);
    EXPECT_EQ(m.plus[6].description, "CHOCOLATE B");
    EXPECT_EQ(m.plus[0].barCode, "4006381333931");
    EXPECT_EQ(m.plus[1].barCode, "");
    EXPECT_EQ(m.plus[2].barCode, "977123456789");
    // No acknowledgement went wrong or missing through any of these records.
    EXPECT_EQ(status().acknowledgementsWrong, 0);
    EXPECT_EQ(status().acknowledgementsMissing, 0);
}

TEST_F(RegisterOverLink, APasswordOnTheRegisterRefusesAnother) {
    emulator->changeMemory(1, [](RegisterMemory& m) { m.password = "1234"; });
    // The wrong password is answered G and counted once below, and the register then takes the
    // right one.
    EXPECT_EQ(station->request("602=99=").bytes, "G");
    send("602=1234=");
    send("275=");
    EXPECT_EQ(station->request("XK").bytes, "E");
    ASSERT_TRUE(station->awaitReady());
    EXPECT_EQ(emulator->memory(1).departments[0].price, 275u);
    EXPECT_EQ(status().refusedSent, 1);
}

TEST_F(RegisterOverLink, ZeroingClearsTheMatchingCounters) {
    struct Row {
        std::string record;
        std::function<void(const RegisterMemory&)> check;
    };
    // Each row starts from a fresh shopRegister. 508 over PLUs 1 to 600 clears PLU sales but not
    // stock or departments. 502 clears departments but not totals. 506 clears the totals, along
    // with the hours and the daily net. 505 after 2 and after 5 clears cashiers 2 and 5 but keeps
    // their names.
    const std::vector<Row> rows = {
        {"K508=1=600=KK",
         [](const RegisterMemory& m) {
             EXPECT_EQ(m.plus[0].soldQuantity, 0);
             EXPECT_EQ(m.plus[1].soldAmount, 0);
             EXPECT_EQ(m.plus[0].stock, 5000); // the stock is not a sales counter
             EXPECT_EQ(m.departments[2].soldAmount, 4500);
         }},
        {"K502=K",
         [](const RegisterMemory& m) {
             EXPECT_EQ(m.departments[2].soldAmount, 0);
             EXPECT_EQ(m.departments[2].itemsSold, 0u);
             EXPECT_EQ(m.totals.cashAmount, 20350);
         }},
        {"K506=K",
         [](const RegisterMemory& m) {
             EXPECT_EQ(m.totals.cashAmount, 0);
             EXPECT_EQ(m.totals.hourAmount[23], 0);
             EXPECT_EQ(m.totals.dailyNetTotal, 0);
         }},
        {"K2=505=K5=505=K",
         [](const RegisterMemory& m) {
             EXPECT_EQ(m.cashiers[1].gross, 0);
             EXPECT_EQ(m.cashiers[1].tender[0], 0);
             EXPECT_EQ(m.cashiers[1].name, "MARCO");
             EXPECT_EQ(m.cashiers[4].gross, 0);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.record);
        emulator->setMemory(1, shopRegister());
        EXPECT_EQ(station->request(row.record).bytes, "E");
        row.check(emulator->memory(1));
    }
}

// The station's handshake: a register not yet on line says something, the
// station waits for its next ready and asks it to identify itself.
TEST_F(RegisterOverLink, SignsOnThroughTheStationsHandshake) {
    emulator->typeKeys(1, "12345I");
    EXPECT_EQ(station->read(0).bytes, "12345I");
    EXPECT_TRUE(station->awaitReady());
    station->write("D113==");
    StationSide::Message identification = station->read(ECR_READ_EMPTY_MESSAGE);
    EXPECT_EQ(identification.result, 0);
    // The identification starts with !, then the register's name in a padded field, then 05-0B.
    EXPECT_EQ(identification.bytes.substr(0, 21), "!TILL ONE     05-0B  ");
    // Pumping lets the library answer the identification, and only then does the register report
    // itself signed on.
    station->pump(300ms);
    EXPECT_TRUE(emulator->waitUntil(
        1, [](const RegisterStatus& s) { return s.signedOn; }, 2s));
    EXPECT_EQ(status().acknowledgementsWrong, 0);
    EXPECT_EQ(status().acknowledgementsMissing, 0);
}

// A register that comes up before the station says who it is once, and
// waits for the station to read it rather than repeating itself.
TEST_F(RegisterOverLink, SignsOnAtPowerUpOnceTheStationListens) {
    // Rebuilt with sign-on at power-up and 200 ms retries. The one-second wait spans several retry
    // periods before the station opens, and identificationsSent stays at 1.
    TearDown();
    EmulatedRegister::Timing timing = quickTiming();
    timing.ackTimeout = 200ms;
    timing.signOnRetry = 200ms;
    emulator = std::make_unique<RegisterEmulator>(
        std::vector<RegisterEmulator::RegisterSetup>{{shopRegister(), true}}, timing);
    std::this_thread::sleep_for(1s);
    station = std::make_unique<StationSide>(emulator->slavePath(1));
    ASSERT_TRUE(station->isOpen());
    StationSide::Message first = station->read(0);
    EXPECT_EQ(first.result, 0);
    EXPECT_GE(first.bytes.size(), 20u);
    EXPECT_NE(first.bytes.find("05-0B"), std::string::npos);
    station->pump(300ms);
    EXPECT_TRUE(status().signedOn);
    EXPECT_EQ(status().identificationsSent, 1);
}

TEST_F(RegisterOverLink, KeepsTheLineAliveAboutOnceASecond) {
    TearDown();
    start(shopRegister(), false, EmulatedRegister::Timing{});
    int empties = 0;
    // Runs about 3.3 s of 100 ms reads at the default keep-alive; two to four empty messages leave
    // room for timing around the three expected.
    auto until = std::chrono::steady_clock::now() + 3300ms;
    while (std::chrono::steady_clock::now() < until) {
        StationSide::Message m = station->read(ECR_READ_EMPTY_MESSAGE, 100ms);
        if (m.result == 0 && m.bytes.empty()) ++empties;
    }
    EXPECT_GE(empties, 2);
    EXPECT_LE(empties, 4);
    EXPECT_EQ(status().acknowledgementsWrong, 0);
}

TEST_F(RegisterOverLink, KeyedSalesAreSentAndTheRepliesCarriedOut) {
    // The station answers 12345I with its own article.
    emulator->typeKeys(1, "12345I");
    StationSide::Message keys = station->read(0);
    EXPECT_EQ(keys.bytes, "12345I");
    station->write("K\"MILK\"150Q");
    StationSide::Message receipt = station->read(0);
    ASSERT_EQ(receipt.bytes.size(), 24u);
    EXPECT_EQ(receipt.bytes, "b" + padded("MILK", 19) + "1.50");
    EXPECT_EQ(emulator->memory(1).departments[1].soldAmount, 150);
    EXPECT_EQ(status().acknowledgementsReplaced, 1);

    // 120I is the register's own PLU: the station lets the echo through.
    emulator->typeKeys(1, "3*120I");
    EXPECT_EQ(station->read(0).bytes, "3*120I");
    StationSide::Message quantity = station->read(0);
    // Three of PLU 120 at 3.00 print 9.00, and the sold quantity goes from 0 to 3000, a thousand
    // per item.
    EXPECT_EQ(quantity.bytes.substr(0, 4), "b3 X");
    EXPECT_EQ(station->read(0).bytes, "b" + padded("TEA", 19) + "9.00");
    EXPECT_EQ(emulator->memory(1).plus[119].soldQuantity, 3000);

    // A scanned code comes back with the PLU key in place of its closing quote.
    emulator->typeKeys(1, "\"8001234567895\"");
    EXPECT_EQ(station->read(0).bytes, "\"8001234567895\"");
    EXPECT_EQ(station->read(0).bytes, "b" + padded("MILK", 19) + "1.50");
    // MILK's sold quantity was 12000, and one more item makes it 13000.
    EXPECT_EQ(emulator->memory(1).plus[0].soldQuantity, 13000);

    // A price keyed before L goes with the PLU that follows.
    emulator->typeKeys(1, "55555I");
    EXPECT_EQ(station->read(0).bytes, "55555I");
    station->write("K\"GREEN TEA\"175L120I");
    // The station's 120I is sold under its own description, GREEN TEA, at 1.75, and TEA's quantity
    // rises from 3000 to 4000.
    EXPECT_EQ(station->read(0).bytes, "b" + padded("GREEN TEA", 19) + "1.75");
    EXPECT_EQ(emulator->memory(1).plus[119].soldQuantity, 4000);

    // L alone voids the last item.
    emulator->typeKeys(1, "L");
    EXPECT_EQ(station->read(0).bytes, "L");
    // The void line is b, then VOID and the name cut to 18 bytes, then -1.75, again 24 bytes; the
    // quantity falls back to 3000.
    EXPECT_EQ(station->read(0).bytes, "b" + padded("VOID GREEN T", 18) + "-1.75");
    EXPECT_EQ(emulator->memory(1).plus[119].soldQuantity, 3000);
    EXPECT_EQ(emulator->memory(1).totals.voidCount, 1);
    EXPECT_EQ(status().acknowledgementsWrong, 0);
}

TEST_F(RegisterOverLink, ReceiptLinesGoOutAsLeaderLines) {
    emulator->printReceiptLine(1, "TOTAL 12.50");
    // A printed line is b followed by the text padded to 23 bytes, 24 bytes in all.
    EXPECT_EQ(station->read(0).bytes, "b" + padded("TOTAL 12.50", 23));
    EXPECT_TRUE(station->awaitReady(100ms)); // sooner than a keep-alive
}

TEST_F(RegisterOverLink, AcknowledgementsAreChecked) {
    // The first K comes back as the library's echo and counts as right. The second gets a lone CR
    // instead, so it is counted wrong and recorded as K|.
    emulator->typeKeys(1, "K");
    EXPECT_EQ(station->read(0).bytes, "K");
    station->pump(200ms); // the library echoes K
    EXPECT_TRUE(emulator->waitUntil(
        1, [](const RegisterStatus& s) { return s.acknowledgementsRight == 1; }, 2s));

    emulator->typeKeys(1, "K");
    EXPECT_EQ(station->read(0).bytes, "K");
    station->write(""); // a lone CR where the echo belongs
    EXPECT_TRUE(emulator->waitUntil(
        1, [](const RegisterStatus& s) { return s.acknowledgementsWrong == 1; }, 2s));
    EXPECT_EQ(status().wrongAcknowledgements.at(0), "K|");
}

TEST_F(RegisterOverLink, RefusesOnDemand) {
    // The refusal takes only the next request: that request is answered G, and the same request
    // then dumps in full.
    emulator->refuseNext(1);
    EXPECT_EQ(station->request(request("920")).bytes, "G");
    EXPECT_EQ(station->dump(request("920")).size(), 256u);
}

TEST_F(RegisterOverLink, FallsSilentInTheMiddleOfADump) {
    // The register stops before 1000 bytes of the PLU dump, so the dump ends short with a last
    // result of 7. After speakAgain, a department dump comes back whole.
    emulator->fallSilent(1, 1000);
    std::vector<int32_t> results;
    std::vector<uint8_t> data = station->dump(request("927"), &results);
    EXPECT_LT(data.size(), 1000u);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.back(), 7);
    EXPECT_TRUE(status().silent);

    emulator->speakAgain(1);
    EXPECT_EQ(station->dump(request("920")).size(), 256u);
}

TEST_F(RegisterOverLink, ABrokenFrameTimesOut) {
    // The broken frame ends the dump with result 7. The rest of the frame is pumped away, so the
    // next dump, the 190 bytes of messages, starts clean.
    emulator->breakNextFrame(1);
    std::vector<int32_t> results;
    station->dump(request("920"), &results);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.back(), 7);
    station->pump(500ms); // the rest of the broken frame
    EXPECT_EQ(station->dump(request("923")).size(), 190u);
}

TEST_F(RegisterOverLink, GarbageDoesNotDerailTheRegister) {
    // Stray bytes, a CR among them, are followed by 1.5 s for the register to deal with them,
    // after which a department dump must still be whole.
    emulator->sendRawBytes(1, {0xFF, 0x09, 0x03, 'Z', 'Z', '\r', 0x91, 0x00, 0x13});
    station->pump(1500ms);
    std::vector<uint8_t> data = station->dump(request("920"));
    ASSERT_EQ(data.size(), 256u);
    EXPECT_EQ(DumpReader(data).textAt(64, 5), "FRUIT");
}

TEST_F(RegisterOverLink, ThrottledOutputKeepsTheLineRate) {
    emulator->throttle(1, true);
    auto started = std::chrono::steady_clock::now();
    std::vector<uint8_t> data = station->dump(request("920"));
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(data.size(), 256u);
    EXPECT_EQ(DumpReader(data).int32At(64 + 16), 4500);
    // 259 bytes of 11 bits at 9600 baud cannot arrive sooner than this.
    EXPECT_GE(took, 290ms);
}

TEST_F(RegisterOverLink, UnpluggingTakesThePortAway) {
    std::string path = emulator->slavePath(1);
    ASSERT_TRUE(station->awaitReady());
    // After unplug the station's read fails. Once the station is gone, the port's path no longer
    // exists and EcrOpen on it returns -1.
    emulator->unplug(1);
    EXPECT_TRUE(status().unplugged);
    EXPECT_NE(station->read(ECR_READ_EMPTY_MESSAGE, 1500ms).result, 0);
    // Once the station lets go of it, the port is gone for good.
    station.reset();
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    int32_t channel = 1;
    EXPECT_EQ(EcrOpen(path.c_str(), &channel, 9600), -1);
}

TEST_F(RegisterOverLink, ReplugGivesTheRegisterANewPortWhereItAnswersAsBefore) {
    ASSERT_TRUE(station->awaitReady());
    emulator->unplug(1);
    station.reset();
    // Replug gives the register a new port, so slavePath(1) is asked again, and a full department
    // dump must come back there.
    emulator->replug(1);
    EXPECT_FALSE(status().unplugged);
    station = std::make_unique<StationSide>(emulator->slavePath(1));
    ASSERT_TRUE(station->isOpen());
    ASSERT_TRUE(station->awaitReady());
    std::vector<uint8_t> data = station->dump(request("920"));
    EXPECT_EQ(data.size(), 256u);
}
