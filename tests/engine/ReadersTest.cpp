/*
 * Drives whole reads through a station with registers 1 and 2 online. A command is queued and
 * dispatched, each Ready sends one request, and each Dump answers with raw bytes built by
 * DumpBytes. The test then checks the reader phase, the status line and the shared image. It
 * covers PLUs merged from two registers, limits of tables and counters, a full read through every
 * phase, the type read that sets the model, verify reads, and images that must save and load back.
 */
#include "DumpBytes.h"
#include "StationFixture.h"

#include "engine/ReadRequests.h"
#include "engine/ReaderPhase.h"
#include "files/DataFileReader.h"
#include "files/DataFileWriter.h"
#include "image/RequestRecords.h"

#include <gtest/gtest.h>

namespace {

class Readers : public StationFixture {
  protected:
    void SetUp() override {
        StationFixture::SetUp();
        StartStation();
        BringOnline(1);
        BringOnline(2);
    }
    // The model counts size both the requests and the expected dumps, so tests set them before
    // starting a read.
    EcrModel& model() { return station->image().Model; }
    // A read of the given kind on the given registers, every request sent.
    void StartRead(CommandCode code, std::vector<int> ecrs) {
        auto& selection = station->selection();
        selection.selectedEcr.Fill(false);
        for (int ecr : ecrs)
            selection.selectedEcr[ecr] = true;
        selection.firstSelectedEcr = ecrs.front();
        station->QueueCommand(code);
        station->DispatchCommand();
        for (int ecr : ecrs)
            while (station->Context(ecr).requestsTotal != 0)
                Ready(ecr);
    }
    // The PLU dumps of a read: every request a whole range of 500 records,
    // the given ones first, the rest empty.
    void DumpPlus(int ecr, std::vector<PluFields> plus) {
        // The number of PLU requests comes from the model's PluCount. With 12 or 500 PLUs there
        // are three requests, so the list is padded to 1500 empty records and sent as three
        // 500-record dumps.
        const std::size_t requests = PluRequestCodes(model().PluCount).size();
        plus.resize(std::max(plus.size(), requests * 500));
        for (std::size_t first = 0; first < plus.size(); first += 500) {
            std::string data;
            for (std::size_t n = first; n < first + 500 && n < plus.size(); ++n)
                data += PluDumpRecord(plus[n]);
            Dump(ecr, data);
        }
    }
    std::string Status() { return station->monitor().Line(MonitorLine::TransferStatus); }
};

// Concatenates records with no padding, for dumps shorter than a whole request.
std::string Plus(const std::vector<PluFields>& plus) {
    std::string data;
    for (const PluFields& plu : plus)
        data += PluDumpRecord(plu);
    return data;
}

// Text, price and department come from the last register. Counters are added: stock 10 + 5 = 15,
// quantity 3000 + 1000 thousandths = 4.0, amount 150 × 3 + 160 × 1 = 610. PluInUse is the highest
// non-empty PLU, here second[6], which is PLU 7.
TEST_F(Readers, PlusOfTwoRegistersAddTheirCountersAndKeepTheLastTexts) {
    model().PluCount = 12;
    std::vector<PluFields> first(12), second(12);
    first[0] = {"MILK", 2, false, 150, 3000, 10, "8001234567895"};
    second[0] = {"MILK 1L", 3, false, 160, 1000, 5, "8001234567895"};
    first[1] = {"CAKE", 0, true, 1234, 2000, 0, "42"};
    second[6] = {"LAST", 1, false, 99, 0, 0, ""};
    StartRead(Command::GetPlu, {1, 2});
    DumpPlus(1, first);
    EXPECT_TRUE(station->DumpActive());
    DumpPlus(2, second);
    EXPECT_EQ(Status(), "DUMP Completed ");
    EXPECT_FALSE(station->DumpActive());

    const EcrConfigImage& image = station->image();
    EXPECT_EQ(image.Plus[1].Descr, "MILK 1L    ");
    EXPECT_EQ(image.Plus[1].Price, 160);
    EXPECT_EQ(image.Plus[1].MajorDept, 3);
    EXPECT_EQ(image.Plus[1].Stock, 15);
    EXPECT_DOUBLE_EQ(image.Plus[1].SoldQty, 4.0);
    EXPECT_DOUBLE_EQ(image.Plus[1].SoldAmount, 150 * 3 + 160);
    EXPECT_EQ(image.Plus[1].BarCode, "8001234567895");
    // Open price: the amount comes with the record, the price is 0.
    EXPECT_EQ(image.Plus[2].OpenPrice, 0); // the second register's PLU 2 is empty
    EXPECT_DOUBLE_EQ(image.Plus[2].SoldAmount, 1234);
    EXPECT_DOUBLE_EQ(image.Plus[2].SoldQty, 2.0);
    EXPECT_TRUE(image.StockPresent);
    EXPECT_EQ(image.PluInUse, 7);
}

// 2e9 summed twice goes past int32, so the stock is held at INT32_MAX, or at INT32_MIN when
// negative.
TEST_F(Readers, StockSummedBeyondItsRangeStaysAtTheLimit) {
    model().PluCount = 6;
    std::vector<PluFields> plus(6);
    plus[0] = {"MANY", 0, false, 1, 0, 2000000000, ""};
    plus[1] = {"OWED", 0, false, 1, 0, -2000000000, ""};
    StartRead(Command::GetPlu, {1, 2});
    DumpPlus(1, plus);
    DumpPlus(2, plus);
    EXPECT_EQ(station->image().Plus[1].Stock, INT32_MAX);
    EXPECT_EQ(station->image().Plus[2].Stock, INT32_MIN);
}

TEST_F(Readers, AnOpenPricePluAndAShortBarCode) {
    model().PluCount = 6;
    std::vector<PluFields> plus(6);
    plus[3] = {"CAKE", 0, true, 1234, 2000, 0, "42"};
    StartRead(Command::GetPlu, {1});
    DumpPlus(1, plus);
    const Plu& cake = station->image().Plus[4];
    EXPECT_EQ(cake.OpenPrice, 1);
    EXPECT_EQ(cake.Price, 0);
    EXPECT_DOUBLE_EQ(cake.SoldAmount, 1234);
    // The short bar code "42" reads back as the five digits "00042". A stock of 0 everywhere
    // leaves StockPresent false.
    EXPECT_EQ(cake.BarCode, "00042");
    EXPECT_EQ(station->image().PluInUse, 4);
    EXPECT_FALSE(station->image().StockPresent);
}

TEST_F(Readers, APluBlockOfAnotherSizeIsIgnored) {
    model().PluCount = 6;
    std::vector<PluFields> plus(6, PluFields{"X", 0, false, 5, 0, 0, ""});
    StartRead(Command::GetPlu, {1});
    // 100 bytes is not a whole number of 32-byte records, so the block is dropped without touching
    // the image and the full dumps that follow are still accepted.
    Deliver(1, "&" + Plus(plus).substr(0, 100), 9);
    EXPECT_EQ(station->image().Plus[1].Price, 0);
    DumpPlus(1, plus);
    EXPECT_EQ(station->image().Plus[1].Price, 5);
    EXPECT_EQ(Status(), "DUMP Completed ");
}

// After 6 of 12 records arrive, the item text names the next PLU, 7, and the status shows the
// first sequence. The progress window closes only after all 1500 records have arrived, which
// re-enables the get-data menu.
TEST_F(Readers, ProgressShowsTitleItemAndBar) {
    model().PluCount = 12;
    StartRead(Command::GetPlu, {1});
    Deliver(1, "&" + Plus(std::vector<PluFields>(6)), 9);
    EXPECT_TRUE(station->progress().Visible());
    EXPECT_EQ(station->progress().Title(), "Reading PLU");
    EXPECT_EQ(station->progress().ItemText(), "Reading PLU : 7");
    EXPECT_EQ(station->progress().Bar1(), 58);
    EXPECT_EQ(Status(), "DUMP Sequence 1");
    EXPECT_TRUE(station->menus().AbortEnabled());
    Deliver(1, "&" + Plus(std::vector<PluFields>(6)), 0);
    EXPECT_TRUE(station->progress().Visible());
    DumpPlus(1, std::vector<PluFields>(1488));
    EXPECT_FALSE(station->progress().Visible());
    EXPECT_TRUE(station->menus().GetDataEnabled());
}

// A full read walks PLUs, departments, cashiers, header, messages and then options, and ends once.
// Each phase is recorded after its dump, and the PLU phase after all of its dumps.
TEST_F(Readers, AFullReadWalksEveryPhaseAndEndsOnce) {
    model().PluCount = 6;
    model().DeptCount = 2;
    model().CashierNameLen = 4;
    model().CurrencyCount = 0;
    model().CurrenciesEnabled = false;
    model().LineLen = 18;
    model().HeaderLineCount = 5;
    model().VatCount = 3;
    StartRead(Command::GetAllData, {1});
    std::vector<ReaderPhase> phases{station->Context(1).transferState};
    auto dump = [&](const std::string& data) {
        Dump(1, data);
        phases.push_back(station->Context(1).transferState);
    };
    DumpPlus(1, {{"ONE", 0, false, 100, 0, 0, ""}});
    phases.push_back(station->Context(1).transferState);
    // A department record is 32 bytes: text at 0, price at 12, sold amount at 16 and entry limit
    // at byte 31.
    std::string departments(64, '\0');
    PutText(departments, 0, "FRUIT", 11);
    PutInt(departments, 12, 250, 4);
    PutInt(departments, 16, 4500, 4);
    departments[31] = 7;
    dump(departments);
    // There are 20 cashier records of 40 bytes, so text at offset 40 fills cashier 2.
    std::string cashiers(20 * 40, '\0');
    PutText(cashiers, 40, "ANNA", 4);
    dump(cashiers);
    std::string lines;
    // Header lines and the trailer are each LineLen (18) wide: five header lines, then the
    // trailer.
    for (const char* text : {"SHOP", "MAIN ST", "3", "4", "5", "THANK YOU"})
        PutText(lines, lines.size(), text, 18);
    dump(lines);
    std::string messages;
    // Messages arrive 19 bytes apiece but are stored 18 characters long, as "MSG 10" plus 12
    // spaces shows.
    for (int n = 1; n <= 10; ++n)
        PutText(messages, messages.size(), "MSG " + std::to_string(n), 19);
    dump(messages);
    std::string options(700, '\0');
    PutInt(options, 104, 2200, 2);
    // -1 at offset 106 is read back as a VAT rate of 10000.
    PutInt(options, 106, -1, 2);
    PutInt(options, 248, 123456, 6);
    options[643] = 6;
    PutInt(options, 674, 0x1234, 2);
    options[33] = 0x04;
    dump(options);

    EXPECT_EQ(phases, (std::vector<ReaderPhase>{ReaderPhase::PluFull, ReaderPhase::DepartmentsFull,
                                                ReaderPhase::CashiersFull, ReaderPhase::HeaderFull,
                                                ReaderPhase::MessagesFull, ReaderPhase::VatOptions,
                                                ReaderPhase::Idle}));
    EXPECT_EQ(Status(), "DUMP Completed ");
    const EcrConfigImage& image = station->image();
    EXPECT_EQ(image.Plus[1].Descr, "ONE        ");
    EXPECT_EQ(image.Departments[1].Descr, "FRUIT      ");
    EXPECT_EQ(image.Departments[1].Price, 250u);
    EXPECT_DOUBLE_EQ(image.Departments[1].SoldAmount, 4500);
    EXPECT_EQ(image.Departments[1].EntryLimit, 7);
    EXPECT_EQ(image.CashierNames[2], "ANNA");
    EXPECT_EQ(image.HeaderLines[1], "SHOP" + std::string(14, ' '));
    EXPECT_EQ(image.HeaderLines[5].substr(0, 1), "5");
    EXPECT_EQ(image.TrailerLine, "THANK YOU" + std::string(9, ' '));
    EXPECT_EQ(image.Messages[10], "MSG 10" + std::string(12, ' '));
    EXPECT_EQ(image.VatRates[1], 2200);
    EXPECT_EQ(image.VatRates[2], 10000);
    EXPECT_EQ(image.Options.PrinterOptions, 0x1234);
    EXPECT_EQ(image.Options.IdleTimeOff, 1);
    EXPECT_EQ(image.EnabledCashiers, 6);
    EXPECT_DOUBLE_EQ(image.Totals.NetTotal, 123456);
    // Nine requests in all were written to register 1 for this read.
    EXPECT_EQ(WrittenTo(1).size(), 9u);
}

TEST_F(Readers, ASmallModelsPluDumpsAllGoToThePluReader) {
    // 500 PLUs: the three PLU requests still dump 1500 records.
    model().PluCount = 500;
    model().DeptCount = 1;
    StartRead(Command::GetAllData, {1});
    std::vector<PluFields> plus(500, PluFields{"P", 0, false, 1, 0, 0, ""});
    Dump(1, Plus(plus));
    Dump(1, Plus(std::vector<PluFields>(500, PluFields{"NOT A DEPT", 0, false, 9, 0, 0, ""})));
    EXPECT_EQ(station->Context(1).transferState, ReaderPhase::PluFull);
    Dump(1, Plus(std::vector<PluFields>(500)));
    EXPECT_EQ(station->Context(1).transferState, ReaderPhase::DepartmentsFull);
    std::string departments(32, '\0');
    PutText(departments, 0, "FRUIT", 11);
    Dump(1, departments);
    EXPECT_EQ(station->image().Departments[1].Descr, "FRUIT      ");
    EXPECT_EQ(station->image().PluInUse, 500);
    EXPECT_EQ(station->image().Plus[500].Price, 1);
}

TEST_F(Readers, TablesAreNeverWrittenBeyondTheirSize) {
    // A dump announcing 40 departments fills the table only as far as it reaches, and the read
    // still completes. A dump of 3504 PLUs for a model of 5000 stops PluInUse at 3500.
    model().DeptCount = 40;
    StartRead(Command::GetDepartments, {1});
    std::string departments(40 * 32, '\0');
    for (int n = 0; n < 40; ++n)
        PutText(departments, static_cast<std::size_t>(n) * 32, "D" + std::to_string(n + 1), 11);
    Dump(1, departments);
    EXPECT_EQ(station->image().Departments[16].Descr.substr(0, 3), "D16");
    EXPECT_EQ(Status(), "DUMP Completed ");

    model().PluCount = 5000;
    StartRead(Command::GetPlu, {1});
    DumpPlus(1, std::vector<PluFields>(3504, PluFields{"P", 0, false, 1, 0, 0, ""}));
    EXPECT_EQ(station->image().PluInUse, 3500);
    EXPECT_EQ(Status(), "DUMP Completed ");
}

TEST_F(Readers, TotalsBeyondTheBufferAreDroppedAndTheReadCompletes) {
    model().CurrencyCount = 0;
    station->selection().selectedEcr[1] = true;
    // The totals read belongs to the reports; its builder is used directly.
    ASSERT_TRUE(ReadRequests(state()).RequestTotals());
    while (station->Context(1).requestsTotal != 0)
        Ready(1);
    EXPECT_EQ(WrittenTo(1), (std::vector<std::string>{"\x05"
                                                      "204==",
                                                      "\n925=73184="}));
    // The totals dump is 90 blocks of 192 bytes. Cash amount is at 126 with its count 18 bytes
    // further on, and hourly receipts end at 782 + 230. The 77 in block 90 is dropped.
    std::string totals(90 * 192, '\0');
    PutInt(totals, 126, 20350, 6);
    PutInt(totals, 126 + 6 * 3, 31, 2);
    PutInt(totals, 782 + 230, 9, 4);
    PutInt(totals, 89 * 192, 77, 6); // in block 90, which no buffer holds
    Dump(1, totals);
    EXPECT_EQ(Status(), "DUMP Completed ");
    EXPECT_DOUBLE_EQ(station->image().Totals.CashAmount, 20350);
    EXPECT_EQ(station->image().Totals.CashCount, 31);
    EXPECT_DOUBLE_EQ(station->image().Totals.HourReceipts[23], 9);
}

TEST_F(Readers, TheVerificationReadFillsOnlyTheReadBackCopy) {
    auto& selection = station->selection();
    selection.selectedEcr[2] = selection.selectedEcr[1] = true;
    station->image().Plus[1].Descr = " MILK ";
    station->image().Plus[1].Price = 150;
    // Verifying asks only register 1, so register 2 stays idle but remains selected, and the
    // programming command 4006 waits as the next command.
    ASSERT_TRUE(ReadRequests(state()).RequestPluVerify(6));
    EXPECT_EQ(station->Context(1).transferState, ReaderPhase::PluVerify);
    EXPECT_EQ(station->Context(2).transferState, ReaderPhase::Idle);
    EXPECT_TRUE(selection.selectedEcr[2]);
    EXPECT_EQ(station->NextCommand(), 4006);
    while (station->Context(1).requestsTotal != 0)
        Ready(1);
    DumpPlus(1, {{"MILK", 2, false, 160, 0, 0, "42"}, {"CAKE", 0, true, 900, 0, 0, ""}});
    EXPECT_EQ(station->progress().Title(), "Verifying PLU");
    const PluReadBack& milk = station->image().PluReadBacks[1];
    // " MILK " and "MILK" count as the same description. Read-back values go only to PluReadBacks,
    // and the image keeps its price of 150.
    EXPECT_TRUE(milk.DescrSame);
    EXPECT_EQ(milk.Price, 160);
    EXPECT_EQ(milk.BarCode, "00042");
    EXPECT_FALSE(milk.ZeroOrOpen);
    EXPECT_TRUE(station->image().PluReadBacks[2].ZeroOrOpen);
    EXPECT_EQ(station->image().Plus[1].Price, 150);
    EXPECT_TRUE(state().verifyDone);
    // The programming command was queued again when the verification ended.
    EXPECT_EQ(station->NextCommand(), 0);
}

TEST_F(Readers, TheCashierReportAsksWithItsOwnRecord) {
    station->selection().selectedEcr[1] = true;
    // A queued next command of 3514 changes the record at index 2 of the request list. With
    // nothing queued, the plain record is used, and with no register selected no request is built.
    state().commands.nextCommand = 3514;
    ASSERT_TRUE(ReadRequests(state()).RequestCashiers());
    EXPECT_EQ(station->requestList()[2], "\x0c"
                                         "0=921=73184=");
    state().commands.nextCommand = 0;
    ASSERT_TRUE(ReadRequests(state()).RequestCashiers());
    EXPECT_EQ(station->requestList()[2], "\n921=73184=");
    station->selection().selectedEcr[1] = false;
    EXPECT_FALSE(ReadRequests(state()).RequestCashiers());
}

TEST_F(Readers, TheTypeReadSetsTheModelFromTheRegistersOwnData) {
    // A new run: the first identification starts the type read.
    StartStation();
    Deliver(1, "!TILL         05-0B   ");
    while (station->Context(1).requestsTotal != 0)
        Ready(1);
    std::string options(700, '\0');
    options[33] = 0x08;
    options[294] = 0x5A;
    options[300] = 2;
    options[641] = static_cast<char>(0x80);
    Dump(1, options);
    // After the 700-byte options dump, the reader moves to the type-model phase.
    EXPECT_EQ(station->Context(1).transferState, ReaderPhase::TypeModel);
    std::string type(40, '\0');
    type[2] = 9;
    type[15] = 0x10;
    type[22] = 0x02 | 0x40;
    // Byte 27 gives 12 departments, bytes 28 and 29 give 3500 PLUs, byte 31 gives 7 header lines
    // and byte 32 gives 14-character cashier names.
    type[27] = 12;
    PutInt(type, 28, 3500, 2);
    type[31] = 7;
    type[32] = 14;
    type[33] = 4; // three currencies
    Dump(1, type);
    Dump(1, std::string(300, '\0'));
    EXPECT_EQ(Status(), "DUMP Completed ");
    EXPECT_FALSE(station->DumpActive());
    const EcrModel& m = model();
    EXPECT_TRUE(m.ClosingLine);
    EXPECT_TRUE(m.Fiscal);
    EXPECT_EQ(m.SetupByte, 0x5A);
    EXPECT_EQ(m.VatCount, 8);
    EXPECT_TRUE(m.BarCodeEnabled);
    EXPECT_EQ(m.DeptCount, 12);
    EXPECT_EQ(m.PluCount, 3500);
    EXPECT_EQ(m.HeaderLineCount, 7);
    EXPECT_EQ(m.CashierNameLen, 14);
    EXPECT_EQ(m.CurrencyCount, 3);
    EXPECT_EQ(m.TotalKey, 'm');
    EXPECT_TRUE(m.CurrenciesEnabled);
    EXPECT_TRUE(m.SetFromTypeRead);
    EXPECT_TRUE(station->image().MemoryClear);

    // A second register signing on now leaves the model as its type read set it.
    Deliver(2, "!TILL TWO     08-1A   ");
    // The second sign-on leaves the department count at 12 and starts no dump.
    EXPECT_EQ(model().DeptCount, 12);
    EXPECT_FALSE(station->DumpActive());
}

TEST_F(Readers, TheEndOfTheAutomaticTypeReadLeavesTheDialogsCommandWaiting) {
    StartStation();
    Deliver(1, "!TILL         05-0B   ");
    ASSERT_TRUE(station->DumpActive());
    // Targets for the department read are chosen while the sign-on type read is still running.
    station->ChooseTargetsForRead(Command::GetDepartments);
    while (station->Context(1).requestsTotal != 0)
        Ready(1);
    Dump(1, std::string(700, '\0'));
    Dump(1, std::string(40, '\0'));
    Dump(1, std::string(3, '\0'));
    ASSERT_FALSE(station->DumpActive());
    // When the type read ends, the department read is not yet pending. It is queued only by
    // ConfirmSelection.
    EXPECT_FALSE(station->CommandPending());
    station->ConfirmSelection();
    EXPECT_EQ(station->PendingCommand(), Command::GetDepartments);
}

TEST_F(Readers, ABlockNobodyAskedForIsDropped) {
    // A block arriving when no read is running is not counted, starts no dump and leaves the
    // status line empty.
    Deliver(1, "&" + std::string(192, '\x01'), 0);
    EXPECT_EQ(station->Context(1).blocksReceived, 0);
    EXPECT_FALSE(station->DumpActive());
    EXPECT_EQ(Status(), "");
}

// Whatever a register's type data say, the image they leave is one the
// station can save and load back, and saving it reads nothing beyond the
// tables.
TEST_F(Readers, WhatATypeReadAnnouncesSavesAndLoadsBack) {
    // Each case names one byte of the type data, the value to put there, the model field it sets,
    // and the value that field must hold after the read and after a save and load.
    struct Case {
        const char* name;
        std::size_t at; // the byte of the type data
        uint8_t value;
        int32_t EcrModel::*modelField;
        int32_t expected;
    };
    const Case cases[] = {
        {"no header lines", 31, 0, &EcrModel::HeaderLineCount, 1},
        // Cashier dumps are sized by it, so it is kept as announced.
        {"long cashier names", 32, 145, &EcrModel::CashierNameLen, 145},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts the station, runs a full type read, then formats the image as a data
        // file and parses it back into a copy.
        StartStation();
        Deliver(1, "!TILL         05-0B   ");
        while (station->Context(1).requestsTotal != 0)
            Ready(1);
        std::string type(40, '\0');
        type[27] = 8;
        PutInt(type, 28, 2000, 2);
        type[31] = 5;
        type[32] = 14;
        type[c.at] = static_cast<char>(c.value);
        Dump(1, std::string(700, '\0'));
        Dump(1, type);
        Dump(1, std::string(3, '\0'));
        ASSERT_FALSE(station->DumpActive());
        ASSERT_EQ(model().*c.modelField, c.expected);

        const EcrConfigImage& image = station->image();
        auto loaded = std::make_unique<EcrConfigImage>(image);
        const auto error = ParseDataFile(FormatDataFile(image), "saved.dat", *loaded);
        EXPECT_FALSE(error) << error->Describe();
        EXPECT_EQ(loaded->Model.*c.modelField, c.expected);
    }
}

TEST_F(Readers, AnEnabledCashierCountBeyondTheTableIsHeldAtTwenty) {
    StartRead(Command::GetVatOptions, {1});
    std::string options(700, '\0');
    // A count of 53 at options byte 643 is held at 20, and the image still saves and loads back.
    options[643] = 53;
    Dump(1, options);
    EXPECT_EQ(Status(), "DUMP Completed ");
    const EcrConfigImage& image = station->image();
    EXPECT_EQ(image.EnabledCashiers, 20);
    // Saved, it loads back.
    auto loaded = std::make_unique<EcrConfigImage>(image);
    const auto error = ParseDataFile(FormatDataFile(image), "saved.dat", *loaded);
    EXPECT_FALSE(error) << error->Describe();
}

} // namespace
