// `vemo serve` killed with SIGKILL at random moments while a register keys
// sales, and started again: the table must open, its header must count the
// records it holds, and every sale must be booked exactly once.
#include "DbfBuilder.h"
#include "IndependentReader.h"
#include "ShopRegister.h"
#include "VemoFixture.h"

#include "articles/ArticleFields.h"
#include "articles/ArticleTable.h"

#include <csignal>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::size_t CountLines(const std::string& text, const std::vector<std::string>& parts) {
    std::size_t count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        bool all = true;
        for (const std::string& part : parts)
            all = all && line.find(part) != std::string::npos;
        count += all ? 1 : 0;
    }
    return count;
}

uint32_t Word(const std::string& bytes, std::size_t at) {
    return static_cast<uint8_t>(bytes[at]) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8);
}

class VemoServeCrash : public VemoFixture {};

TEST_F(VemoServeCrash, KilledAtRandomEverySaleIsBookedOnce) {
    folder.Write(
        "articles.dbf",
        BuildArticleDbf({{.code = "12345", .name = "MILK", .price = "150", .major = "2"}}));
    Timing timing;
    timing.keepAlive = 200ms;
    timing.ackTimeout = 300ms;
    StartEmulator(SignOnAtPowerUp({ShopRegister("TILL ONE", 0, 100)}), timing);
    ASSERT_TRUE(portsWritten);
    const std::string table = folder.File("articles.dbf");

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::size_t printed = 0;
    std::set<std::string> newCodes;
    for (int round = 0; round < 6; ++round) {
        VemoProcess vemo(Args({"serve", "--articles", table}));
        // Sales keep coming whatever the station is doing; now and then a
        // code the table does not know, which adds a row.
        for (int sale = 0; sale < 40; ++sale) {
            if (sale % 8 == 7) {
                const std::string code = std::to_string(90000 + round * 100 + sale);
                newCodes.insert(code);
                emulator->typeKeys(1, code + "I");
            } else {
                emulator->typeKeys(1, "12345I");
            }
        }
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(400, 1600)(random)));
        vemo.Signal(SIGKILL);
        const auto run = vemo.Wait(10s);
        printed += CountLines(run.out, {"sale\t1\t12345\t1\t150"});
    }
    emulator.reset();

    // Reopened as the next start would: a torn row is put right here.
    {
        auto opened = ArticleTable::Open(table);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ArticleTable>>(opened))
            << std::get<FileError>(opened).Describe();
    }
    const std::string bytes = folder.Read("articles.dbf");
    const std::string journal = folder.Read("articles.dbf.journal");
    ASSERT_GE(bytes.size(), 32u);
    const uint32_t headerLength = Word(bytes, 8), recordLength = Word(bytes, 10);
    const uint32_t count = HeaderCount(bytes);
    // The counted records, then at most the end mark.
    const std::size_t records = (bytes.size() - headerLength) / recordLength;
    EXPECT_EQ(records, count);
    EXPECT_LE(bytes.size() - headerLength - std::size_t{count} * recordLength, 1u);

    const std::size_t booked = CountLines(journal, {"sale register=1", "code=12345 "});
    EXPECT_GT(booked, 0u) << journal;
    EXPECT_GE(booked, printed) << "a sale reported as booked is missing";
    EXPECT_EQ(FieldOnDisk(bytes, 0, SoldQtyField), std::to_string(booked) + ".000") << journal;

    // Each new code at most once: a row added is whole or not there.
    std::map<std::string, int> seen;
    for (uint32_t record = 0; record < count; ++record)
        ++seen[FieldOnDisk(bytes, record, BarCodeField)];
    for (const auto& [code, times] : seen)
        EXPECT_EQ(times, 1) << code;
    for (const auto& [code, times] : seen)
        EXPECT_TRUE(code == "12345" || newCodes.contains(code)) << code;

    if (IndependentReaderAvailable()) {
        const std::string read = ReadWithIndependentReader(table);
        EXPECT_NE(read.find("count " + std::to_string(count)), std::string::npos) << read;
    }
}

} // namespace
