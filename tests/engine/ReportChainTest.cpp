#include "DumpBytes.h"
#include "FsyncSpy.h"
#include "StationFixture.h"

#include "audit/AuditEntry.h"
#include "audit/AuditTrail.h"
#include "engine/ReaderPhase.h"
#include "image/CashierRecord.h"
#include "image/CashierTotals.h"
#include "image/RequestRecords.h"
#include "reports/ClosingArchive.h"
#include "reports/ReportFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

namespace {

// The reports menu over the scripted link: the selection dialog, the chain
// of reads with registers 1 and 2 answering, the report and its buttons.
class ReportChain : public StationFixture {
  protected:
    void SetUp() override {
        StationFixture::SetUp();
        StartStation();
        BringOnline(1);
        BringOnline(2);
        station->image().Model.PluCount = 1000;
        station->image().Model.DeptCount = 4;
        station->image().Model.CashierNameLen = 8;
    }

    // Menu item, dialog confirmed for `ecrs`, then every read of the chain
    // answered by each register with `answer` (or zeros) until nothing is
    // left to do. Gives the reader phases of the reads in their order.
    std::vector<ReaderPhase> Run(CommandCode menu, const std::vector<int>& ecrs) {
        Choose(menu, ecrs);
        station->ConfirmSelection();
        return AnswerChain(ecrs);
    }
    // The menu item and the dialog, with `ecrs` ticked and the others not.
    void Choose(CommandCode menu, const std::vector<int>& ecrs) {
        station->QueueCommand(menu);
        station->DispatchCommand();
        auto& selection = station->selection();
        if (selection.PasswordShown()) selection.EnterPassword(password);
        for (int ecr = 1; ecr <= EcrCount; ++ecr)
            selection.SetTicked(ecr, std::find(ecrs.begin(), ecrs.end(), ecr) != ecrs.end());
    }
    // After OK: every read of the chain answered by `ecrs`.
    std::vector<ReaderPhase> AnswerChain(const std::vector<int>& ecrs) {
        std::vector<ReaderPhase> phases;
        for (int turn = 0; turn < 10 && (station->CommandPending() || station->DumpActive());
             ++turn) {
            station->DispatchCommand();
            if (!station->DumpActive()) continue;
            const ReaderPhase phase = station->Context(ecrs.front()).transferState;
            phases.push_back(phase);
            for (int ecr : ecrs) {
                EXPECT_EQ(station->Context(ecr).transferState, phase) << ecr;
                while (station->Context(ecr).requestsTotal != 0)
                    Ready(ecr);
            }
            for (int ecr : ecrs)
                for (const std::string& dump : Answer(phase, ecr))
                    Dump(ecr, dump);
        }
        return phases;
    }

    std::vector<std::string> Answer(ReaderPhase phase, int ecr) {
        const EcrModel& model = station->image().Model;
        switch (phase) {
        case ReaderPhase::Plu:
            return std::vector<std::string>(PluRequestCodes(model.PluCount).size(),
                                            std::string(500 * 32, '\0'));
        case ReaderPhase::VatOptions:
        case ReaderPhase::ReportOptions: {
            // The register's daily net total: 10.00 on register 1, 20.00 on 2.
            std::string data(700, '\0');
            PutInt(data, 248, ecr * 1000, 6);
            return {data};
        }
        case ReaderPhase::Departments:
            return {std::string(32 * 4, '\0')};
        case ReaderPhase::Tenders:
        case ReaderPhase::ReportTenders:
        case ReaderPhase::CashierTenders:
            return {std::string(18 * 8, '\0')};
        case ReaderPhase::Cashiers: {
            const std::size_t size =
                CashierRecord::SizeFor(model.CashierNameLen, model.CurrencyCount);
            std::string data(20 * size, '\0');
            // Cashier 2 took 100 in gross on register 1 and 250 on register 2.
            PutText(data, size, "ANNA", static_cast<std::size_t>(model.CashierNameLen));
            PutInt(data, size + static_cast<std::size_t>(model.CashierNameLen),
                   ecr == 1 ? 100 : 250, 6);
            return {data};
        }
        default:
            return {std::string(192, '\0')};
        }
    }

    const ReportState& reports() { return station->reports(); }

    std::string password = "0"; // as typed in the dialog
};

TEST_F(ReportChain, EachReportReadsWhatItNeedsInOrderAndEndsInItsReport) {
    struct Case {
        CommandCode menu;
        int currencies;
        std::vector<ReaderPhase> phases;
        const char* title;
    };
    const std::vector<Case> cases = {
        {Command::TotalSalesReport,
         0,
         {ReaderPhase::ReportOptions, ReaderPhase::Totals},
         "T O T A L S   S A L E S"},
        {Command::TotalSalesReport,
         4,
         {ReaderPhase::ReportOptions, ReaderPhase::ReportTenders, ReaderPhase::Totals},
         "T O T A L S   S A L E S"},
        {Command::PluSalesReport, 0, {ReaderPhase::Plu}, "P L U   R E P O R T"},
        {Command::DepartmentsReport,
         0,
         {ReaderPhase::Departments},
         "D E P A R T M E N T S   R E P O R T"},
        {Command::CashiersReport, 0, {ReaderPhase::Cashiers}, "C A S H I E R S   R E P O R T"},
        {Command::CashiersReport,
         4,
         {ReaderPhase::CashierTenders, ReaderPhase::Cashiers},
         "C A S H I E R S   R E P O R T"},
    };
    for (const Case& c : cases) {
        station->image().Model.CurrencyCount = c.currencies;
        EXPECT_EQ(Run(c.menu, {1, 2}), c.phases) << c.menu << " " << c.currencies;
        ASSERT_TRUE(reports().current.has_value()) << c.menu;
        EXPECT_EQ(reports().current->Title, c.title);
        EXPECT_EQ(station->NextCommand(), 0) << c.menu;
        EXPECT_FALSE(station->CommandPending()) << c.menu;
        EXPECT_TRUE(station->menus().ReportsEnabled()) << c.menu;
        EXPECT_TRUE(reports().reportEcr[1] && reports().reportEcr[2] && !reports().reportEcr[3])
            << c.menu;
        // The cashier buffer lives only while its report is made.
        EXPECT_EQ(reports().cashierTotals, nullptr) << c.menu;
    }
}

TEST_F(ReportChain, TheSelectionAsksForThePasswordExceptForTotalSalesWithOneTyped) {
    struct Case {
        CommandCode menu;
        std::string typed;
        bool passwordShown;
        CommandCode next;
    };
    const std::vector<Case> cases = {
        {Command::TotalSalesReport, "", true, Command::ReadTotalSales},
        {Command::TotalSalesReport, "1234", false, Command::ReadTotalSales},
        {Command::PluSalesReport, "1234", true, Command::ReadPluSales},
        {Command::DepartmentsReport, "", true, Command::ReadDepartmentSales},
        {Command::CashiersReport, "1234", true, Command::ReadCashierSales},
    };
    for (const Case& c : cases) {
        station->selection().EnterPassword(c.typed);
        station->QueueCommand(c.menu);
        station->DispatchCommand();
        const TargetSelection& selection = station->selection();
        EXPECT_TRUE(selection.Visible()) << c.menu;
        EXPECT_EQ(selection.CurrentVariant(), TargetSelection::Variant::CheckBoxes) << c.menu;
        EXPECT_EQ(selection.PasswordShown(), c.passwordShown) << c.menu << " '" << c.typed << "'";
        EXPECT_FALSE(selection.ServiceCodeShown()) << c.menu;
        EXPECT_EQ(station->NextCommand(), c.next) << c.menu;
        station->CancelSelection();
    }
}

TEST_F(ReportChain, AReportWhileAReadRunsIsRefused) {
    station->image().Model.CurrencyCount = 0;
    station->selection().selectedEcr[1] = true;
    station->QueueCommand(Command::GetCashiers);
    station->DispatchCommand();
    ASSERT_TRUE(station->DumpActive());
    station->QueueCommand(Command::PluSalesReport);
    station->DispatchCommand();
    EXPECT_EQ(ui.infos, std::vector<std::string>{" ECR Connection Already Active ! "});
    EXPECT_FALSE(station->selection().Visible());
    EXPECT_EQ(station->NextCommand(), 0);
}

TEST_F(ReportChain, OkWithNoRegisterLeavesNoLinkOfTheChainWaiting) {
    station->QueueCommand(Command::CashiersReport);
    station->DispatchCommand();
    station->selection().EnterPassword("0");
    station->selection().SetTicked(1, false);
    station->selection().SetTicked(2, false);
    station->ConfirmSelection();
    station->DispatchCommand();
    EXPECT_FALSE(station->DumpActive());
    EXPECT_EQ(station->NextCommand(), 0);
    EXPECT_EQ(reports().cashierTotals, nullptr);
    EXPECT_TRUE(station->menus().ReportsEnabled());
    EXPECT_FALSE(reports().current.has_value());
}

TEST_F(ReportChain, TheCashierReadAddsBothRegistersIntoTheReport) {
    station->image().Model.CurrencyCount = 0;
    Run(Command::CashiersReport, {1, 2});
    ASSERT_TRUE(reports().current.has_value());
    // Cashier 2's line: number, name, then gross 350 (AmountDecimals 2).
    const std::vector<std::string>& lines = reports().current->Lines;
    const auto line = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("  2 ANNA", 0) == 0;
    });
    ASSERT_NE(line, lines.end());
    EXPECT_NE(line->find("3.50"), std::string::npos) << *line;
    EXPECT_EQ(reports().current->ZeroCommand, "K2=505=");
}

// Each register is asked its next record at its own ready after its dump:
// the totals request goes to register 1 while register 2 has not yet given
// its options, and no register waits for a fresh sign of life in between.
TEST_F(ReportChain, EachRegisterGoesOnToItsNextReadAtItsOwnPace) {
    station->image().Model.CurrencyCount = 0;
    Choose(Command::TotalSalesReport, {1, 2});
    station->ConfirmSelection();
    station->DispatchCommand();
    Ready(1); // the opening record
    Ready(1); // the options request
    for (const std::string& dump : Answer(ReaderPhase::ReportOptions, 1))
        Dump(1, dump);
    link.written.clear();
    Ready(1); // right after its dump
    EXPECT_EQ(WrittenTo(1), std::vector<std::string>{RequestRecord(RequestCode::Totals)});
    EXPECT_EQ(station->Context(1).transferState, ReaderPhase::Totals);
    EXPECT_EQ(station->Context(2).transferState, ReaderPhase::ReportOptions);
}

TEST_F(ReportChain, TheTotalSalesAddTheNetTotalOfEveryRegister) {
    station->image().Model.CurrencyCount = 0;
    Run(Command::TotalSalesReport, {1, 2});
    ASSERT_TRUE(reports().current.has_value());
    const std::vector<std::string>& lines = reports().current->Lines;
    const auto net = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("Daily Net Total", 0) == 0;
    });
    ASSERT_NE(net, lines.end());
    EXPECT_EQ(net->substr(net->size() - 6), " 30.00") << *net;
}

// The buttons of the Reports tab and the zeroing, with its mended faults.
class ReportButtons : public ReportChain {
  protected:
    void SetUp() override {
        ReportChain::SetUp();
        station->image().Model.CurrencyCount = 0;
    }
    void Buttons(bool save, bool zero, const char* when) {
        EXPECT_EQ(reports().saveEnabled, save) << when;
        EXPECT_EQ(reports().zeroEnabled, zero) << when;
    }
    std::vector<std::string> Zeroes(int ecr) {
        std::vector<std::string> sent;
        for (const std::string& text : WrittenTo(ecr))
            if (text == "K506=K") sent.push_back(text);
        return sent;
    }
};

// A zero message between two lines of a programming section would end the
// section on the register, whose rest is then never stored: Zeroize waits,
// and says so, until the run has ended.
TEST_F(ReportButtons, ZeroizeWaitsForAProgrammingRunToEnd) {
    Run(Command::TotalSalesReport, {1, 2});
    ASSERT_EQ(station->SaveReport(folder.File("day.txt"), "report\r\n"), std::nullopt);
    state().progActive = true;
    station->ZeroRegisters();
    Buttons(false, true, "Zeroize during a programming run");
    ASSERT_EQ(ui.infos.size(), 1U);
    EXPECT_NE(ui.infos.front().find("being programmed"), std::string::npos) << ui.infos.front();
    link.written.clear();
    Ready(1);
    EXPECT_TRUE(Zeroes(1).empty());
    state().progActive = false;
    station->ZeroRegisters();
    Buttons(false, false, "Zeroize once the run has ended");
    Ready(1);
    EXPECT_EQ(Zeroes(1).size(), 1U);
}

TEST_F(ReportButtons, SaveThenZeroizeThenBothOff) {
    Buttons(false, false, "at start");
    station->ZeroRegisters();
    Run(Command::TotalSalesReport, {1, 2});
    Buttons(true, false, "after the report");
    station->ZeroRegisters();
    Buttons(true, false, "Zeroize before Save does nothing");
    EXPECT_TRUE(Zeroes(1).empty());
    ASSERT_EQ(station->SaveReport(folder.File("day.txt"), "report\r\n"), std::nullopt);
    EXPECT_EQ(folder.Read("day.txt"), "report\r\n");
    EXPECT_EQ(station->defaults().reportDir, folder.Dir());
    Buttons(false, true, "after saving");
    station->ZeroRegisters();
    Buttons(false, false, "after zeroing");
    link.written.clear();
    Ready(1);
    Ready(2);
    EXPECT_EQ(Zeroes(1).size(), 1U);
    EXPECT_EQ(Zeroes(2).size(), 1U);
    // Zeroed once each register has answered what it carried out.
    EXPECT_FALSE(reports().zeroed[1] || reports().zeroed[2]);
    Deliver(1, "E");
    Deliver(2, "E");
    EXPECT_TRUE(reports().zeroed[1] && reports().zeroed[2]);
    EXPECT_TRUE(ui.infos.empty());
    // Nothing more goes out to either register.
    Ready(1);
    EXPECT_EQ(Zeroes(1).size(), 1U);
}

TEST_F(ReportButtons, AFailedSaveLeavesTheButtonsAndTellsWhy) {
    Run(Command::TotalSalesReport, {1, 2});
    const auto error = station->SaveReport(folder.File("no-such-dir/day.txt"), "report\r\n");
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->Describe().empty());
    Buttons(true, false, "after the failed save");
}

// The selection dialog stays open while the registers talk: a register
// ticked while it was on line may have fallen silent by OK. A report names,
// and Zeroize zeroes, only the registers whose figures it holds; the others
// are named as not read.
TEST_F(ReportButtons, ARegisterSilentBeforeOkIsNamedAsNotReadAndIsNeitherListedNorZeroed) {
    Choose(Command::TotalSalesReport, {1, 2});
    for (int second = 0; second < 5; ++second) {
        Ready(1);
        Seconds(1);
    }
    ASSERT_FALSE(station->Online(2));
    station->ConfirmSelection();
    AnswerChain({1});
    ASSERT_TRUE(reports().current.has_value());
    EXPECT_TRUE(reports().current->Registers[1]);
    EXPECT_FALSE(reports().current->Registers[2]);
    EXPECT_EQ(reports().current->Lines[1], " Contributing  ECR : 1=TILL        . ");
    EXPECT_EQ(station->monitor().Line(MonitorLine::TransferStatus), "Not read ECR : 2. ");
    EXPECT_EQ(ui.infos, std::vector<std::string>{"Not read ECR : 2. "});
    EXPECT_EQ(station->Context(2).transferState, ReaderPhase::Idle);
    EXPECT_EQ(station->Context(2).requestsTotal, 0);
    // Back on line by the time Zeroize is clicked, it is still not zeroed.
    ASSERT_EQ(station->SaveReport(folder.File("day.txt"), "x"), std::nullopt);
    BringOnline(2);
    station->ZeroRegisters();
    Ready(1);
    Ready(2);
    EXPECT_EQ(Zeroes(1).size(), 1U);
    EXPECT_TRUE(Zeroes(2).empty());
}

TEST_F(ReportButtons, WithEveryRegisterChosenSilentBeforeOkNoReportIsMadeAndTheyAreNamed) {
    Choose(Command::PluSalesReport, {2});
    for (int second = 0; second < 5; ++second) {
        Ready(1);
        Seconds(1);
    }
    ASSERT_FALSE(station->Online(2));
    station->ConfirmSelection();
    station->DispatchCommand();
    EXPECT_FALSE(station->DumpActive());
    EXPECT_EQ(station->Context(2).transferState, ReaderPhase::Idle);
    EXPECT_FALSE(reports().current.has_value());
    EXPECT_TRUE(station->menus().ReportsEnabled());
    EXPECT_EQ(ui.infos, std::vector<std::string>{"Not read ECR : 2. "});
}

// Register 2 gives its options (its net total), then is switched off and on
// while register 1 still dumps: its sign-on ends its part as failed, the
// read goes on with register 1, and no report comes of a read that failed.
// Out of the job, register 2 counts down off line like any idle register.
TEST_F(ReportButtons, ARegisterThatSignsOnInTheMiddleOfTheReadsFailsThem) {
    Choose(Command::TotalSalesReport, {1, 2});
    station->ConfirmSelection();
    station->DispatchCommand();
    ASSERT_EQ(station->Context(2).transferState, ReaderPhase::ReportOptions);
    for (int ecr : {1, 2})
        while (station->Context(ecr).requestsTotal != 0)
            Ready(ecr);
    for (const std::string& dump : Answer(ReaderPhase::ReportOptions, 2))
        Dump(2, dump);
    BringOnline(2);
    EXPECT_EQ(station->Context(2).transferState, ReaderPhase::Idle);
    for (const std::string& dump : Answer(ReaderPhase::ReportOptions, 1))
        Dump(1, dump);
    EXPECT_EQ(AnswerChain({1}), std::vector<ReaderPhase>{ReaderPhase::Totals});
    EXPECT_FALSE(station->DumpActive());
    EXPECT_FALSE(reports().current.has_value());
    EXPECT_EQ(ui.infos, std::vector<std::string>{"Error on ECR : 2. "});
    Seconds(5);
    EXPECT_FALSE(station->Online(2));
}

// The report's file must outlive a power cut before any register is zeroed:
// a folder that cannot be synced leaves the new name at the mercy of one.
TEST_F(ReportButtons, ASaveWhoseFolderCannotBeSyncedDoesNotEnableZeroize) {
    Run(Command::TotalSalesReport, {1, 2});
    FsyncSpy::FailFolders(EIO);
    const auto error = station->SaveReport(folder.File("day.txt"), "report\r\n");
    FsyncSpy::Reset();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->File, folder.File("day.txt"));
    Buttons(true, false, "after a save that may not survive a power cut");
    station->ZeroRegisters();
    Ready(1);
    EXPECT_TRUE(Zeroes(1).empty());
}

TEST_F(ReportButtons, ARegisterOffLineOrSilentIsNotZeroedAndIsNamed) {
    BringOnline(3);
    Run(Command::TotalSalesReport, {1, 2, 3});
    ASSERT_EQ(station->SaveReport(folder.File("day.txt"), "x"), std::nullopt);
    // Register 2 stops talking before Zeroize is clicked.
    StationInternals::Of(*station).SetOnline(2, false);
    station->ZeroRegisters();
    EXPECT_TRUE(station->Context(2).outMsg.empty());
    Ready(1);
    EXPECT_EQ(Zeroes(1).size(), 1U);
    Deliver(1, "E");
    // Register 3 never asks for it: withdrawn after ten seconds.
    clock.Advance(std::chrono::seconds(9));
    station->FastLoop();
    EXPECT_EQ(station->Context(3).outMsg, "K506=K");
    EXPECT_TRUE(ui.infos.empty());
    clock.Advance(std::chrono::seconds(1));
    station->FastLoop();
    EXPECT_TRUE(station->Context(3).outMsg.empty());
    EXPECT_EQ(ui.infos, std::vector<std::string>{"Not zeroed ECR : 2, 3. "});
    // When it speaks again, nothing zeroes it late.
    Ready(3);
    EXPECT_TRUE(Zeroes(3).empty());
    EXPECT_TRUE(Zeroes(2).empty());
}

// A zero clears what the register holds when it takes the message, not
// what the report showed: a register that sold after its report's reads
// began (its keys) would lose that sale from every report. It is left
// unzeroed and named; the others are zeroed as usual. A printed line alone
// says nothing the keys do not: a register sends the lines it printed
// while no station listened in the middle of the reads.
TEST_F(ReportButtons, ARegisterThatSoldSinceItsReportIsNotZeroedAndIsNamed) {
    struct Case {
        const char* name;
        std::string message; // from register 2 after the report's reads began
        bool whileZeroWaits; // after Zeroize, before register 2 asks for it
        bool zeroed;
    };
    const Case cases[] = {
        {"keys before Zeroize", "12345I", false, false},
        {"keys while the zero waits", "12345I", true, false},
        {"a receipt line before Zeroize", "a  BREAD        1.20", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(Command::TotalSalesReport, {1, 2});
        ASSERT_EQ(station->SaveReport(folder.File("day.txt"), "x"), std::nullopt);
        ui.infos.clear();
        if (!c.whileZeroWaits) Deliver(2, c.message);
        station->ZeroRegisters();
        if (c.whileZeroWaits) Deliver(2, c.message);
        link.written.clear();
        Ready(1);
        Deliver(1, "E");
        Ready(2);
        Ready(2);
        if (c.zeroed) Deliver(2, "E");
        EXPECT_EQ(Zeroes(1).size(), 1U);
        EXPECT_EQ(Zeroes(2).size(), c.zeroed ? 1U : 0U);
        EXPECT_TRUE(reports().zeroed[1]);
        EXPECT_EQ(reports().zeroed[2], c.zeroed);
        EXPECT_FALSE(reports().ZeroInFlight());
        if (c.zeroed) {
            EXPECT_TRUE(ui.infos.empty());
            continue;
        }
        EXPECT_TRUE(reports().notZeroed[2]);
        EXPECT_EQ(ui.infos, std::vector<std::string>{"Not zeroed ECR : 2. \nSold since the "
                                                     "report read it ECR : 2. \nMake the report "
                                                     "again to zero it."});
        // Answered as the sale it may be, whatever it was.
        Ready(2);
        Deliver(2, "E");
    }
}

// Zeroize while the registers are read for the next report waits: read and
// then zeroed by the last report, a register's figures would be in both.
// A zero still waiting when a new report's reads begin is taken back.
TEST_F(ReportButtons, AZeroNeverFollowsTheNextReportsRead) {
    Run(Command::TotalSalesReport, {1, 2});
    ASSERT_EQ(station->SaveReport(folder.File("day.txt"), "x"), std::nullopt);
    Choose(Command::TotalSalesReport, {1, 2});
    station->ConfirmSelection();
    station->DispatchCommand();
    ASSERT_TRUE(station->DumpActive());
    station->ZeroRegisters();
    ASSERT_EQ(ui.infos.size(), 1U);
    EXPECT_NE(ui.infos.front().find("being read"), std::string::npos) << ui.infos.front();
    EXPECT_TRUE(reports().zeroEnabled);
    EXPECT_FALSE(reports().ZeroInFlight());
    AnswerChain({1, 2});
    ASSERT_EQ(station->SaveReport(folder.File("day2.txt"), "x"), std::nullopt);

    // Zeroize, then at once the next report, before either register asked.
    ui.infos.clear();
    station->ZeroRegisters();
    ASSERT_TRUE(reports().ZeroInFlight());
    Choose(Command::TotalSalesReport, {1, 2});
    station->ConfirmSelection();
    station->DispatchCommand();
    EXPECT_FALSE(reports().ZeroInFlight());
    EXPECT_TRUE(reports().notZeroed[1] && reports().notZeroed[2]);
    link.written.clear();
    AnswerChain({1, 2});
    Ready(1);
    Ready(2);
    EXPECT_TRUE(Zeroes(1).empty());
    EXPECT_TRUE(Zeroes(2).empty());
}

// Who was zeroed, from which saved report, and who was not: in the audit
// log, one entry a register, as each register's fate is known.
TEST_F(ReportButtons, EachRegistersZeroingIsInTheAuditLog) {
    AuditTrail trail(folder.Dir(), "window", [] { return std::time_t{1765620000}; });
    Audit::Install(&trail);
    Run(Command::TotalSalesReport, {1, 2});
    ASSERT_EQ(station->SaveReport(folder.File("day.txt"), "x"), std::nullopt);
    StationInternals::Of(*station).SetOnline(2, false);
    station->ZeroRegisters();
    Ready(1);
    Deliver(1, "E");
    Ready(1);
    Audit::Install(nullptr);
    const auto read = trail.Log().Read();
    ASSERT_TRUE(std::holds_alternative<std::vector<AuditEntry>>(read));
    std::vector<std::string> zeroes;
    for (const AuditEntry& entry : std::get<std::vector<AuditEntry>>(read))
        if (entry.Action == AuditAction::Zero) zeroes.push_back(entry.Ecr + ": " + entry.Details);
    const std::string saved = ", saved to " + folder.File("day.txt");
    const std::string title = reports().current->Title;
    EXPECT_EQ(zeroes, (std::vector<std::string>{"2: " + title + saved + "; not zeroed: off line",
                                                "1: " + title + saved}));
}

// The PLU report's zero message with a password typed is two lines; the
// register asks for the second with its CR once it has taken the first.
class MultiLineZero : public ReportButtons {
  protected:
    void SetUp() override {
        ReportButtons::SetUp();
        password = "123456789";
        Run(Command::PluSalesReport, {1});
        ASSERT_EQ(ZeroMessage(*reports().current), "K508=123456789=1=1000=KK");
        ASSERT_EQ(station->SaveReport(folder.File("day.txt"), "x"), std::nullopt);
        station->ZeroRegisters();
        link.written.clear();
        Ready(1);
        ASSERT_EQ(WrittenTo(1), std::vector<std::string>{"K508=123456789=1=1000=KK"});
    }
};

TEST_F(MultiLineZero, CountsOnlyOnceTheRegisterHasTakenTheLastLine) {
    EXPECT_FALSE(reports().zeroed[1]) << "only the first line has gone out";
    EXPECT_TRUE(reports().ZeroInFlight());
    Ready(1);
    EXPECT_FALSE(reports().zeroed[1]) << "the last line has gone out, not been taken";
    Deliver(1, "E");
    EXPECT_TRUE(reports().zeroed[1]);
    EXPECT_FALSE(reports().ZeroInFlight());
    EXPECT_TRUE(ui.infos.empty());
    EXPECT_TRUE(link.withdrawals.empty());
}

// A register that refuses the zero message has not been zeroed, though it
// goes on asking after the message's last line.
TEST_F(MultiLineZero, ARefusalIsNotAZero) {
    Ready(1);
    Deliver(1, "G");
    Ready(1);
    EXPECT_FALSE(reports().zeroed[1]);
    EXPECT_TRUE(reports().notZeroed[1]);
    EXPECT_FALSE(reports().ZeroInFlight());
    EXPECT_EQ(ui.infos, std::vector<std::string>{"Not zeroed ECR : 1. "});
}

// A register that stops asking in the middle of the message (switched off)
// is not zeroed, and the lines it did not take are withdrawn from the link:
// left there, they would complete the zero the next time it asks, over the
// next day's sales.
class UntakenZero : public MultiLineZero {
  protected:
    void ExpectWithdrawn() {
        EXPECT_FALSE(reports().ZeroInFlight());
        EXPECT_FALSE(reports().zeroed[1]);
        EXPECT_TRUE(reports().notZeroed[1]);
        ASSERT_EQ(link.withdrawals.size(), 1U);
        EXPECT_EQ(link.withdrawals[0].channel, 1);
        EXPECT_EQ(link.withdrawals[0].lines, 1);
        EXPECT_EQ(ui.infos, std::vector<std::string>{"Not zeroed ECR : 1. "});
    }
};

TEST_F(UntakenZero, SilentForTheWholeWindow) {
    clock.Advance(ReportJob::ZeroWithdrawAfter - std::chrono::milliseconds(1));
    station->FastLoop();
    EXPECT_TRUE(reports().ZeroInFlight());
    clock.Advance(std::chrono::milliseconds(1));
    station->FastLoop();
    ExpectWithdrawn();
}

TEST_F(UntakenZero, OffLineBeforeTheWindowEnds) {
    Seconds(5);
    ASSERT_FALSE(station->Online(1));
    station->FastLoop();
    ExpectWithdrawn();
}

TEST_F(ReportButtons, TheSignOfLifeQuestionDoesNotDisplaceAZeroMessage) {
    Run(Command::TotalSalesReport, {1});
    ASSERT_EQ(station->SaveReport(folder.File("day.txt"), "x"), std::nullopt);
    station->ZeroRegisters();
    Seconds(3);
    EXPECT_EQ(station->Context(1).outMsg, "K506=K");
    Ready(1);
    EXPECT_EQ(Zeroes(1).size(), 1U);
}

} // namespace

namespace {

TEST_F(ReportButtons, TheSaveDialogsNameAndEntryGiveTheFileAndItsForm) {
    struct Case {
        std::string typed;
        int entry;
        std::string path;
        ReportFileForm form;
    };
    const std::vector<Case> cases = {
        {"day", 0, "day.txt", ReportFileForm::Text},
        {"day", 1, "day.csv", ReportFileForm::Csv},
        {"day", 2, "day.pdf", ReportFileForm::Pdf},
        {"day.csv", 0, "day.csv", ReportFileForm::Csv},
        {"day.PDF", 0, "day.PDF", ReportFileForm::Pdf},
        {"day.rep", 1, "day.rep", ReportFileForm::Csv},
    };
    station->defaults().reportDir = folder.Dir();
    for (const Case& c : cases) {
        ui.WillChoose(folder.File(c.typed), c.entry);
        const auto choice = station->ChooseReportFile();
        ASSERT_TRUE(choice.has_value()) << c.typed;
        EXPECT_EQ(choice->path, folder.File(c.path)) << c.typed;
        EXPECT_EQ(choice->form, c.form) << c.typed;
        EXPECT_EQ(ui.fileRequests.back().InitialDir, folder.Dir());
    }
    // Cancelled, or No to replacing a file that is there.
    EXPECT_FALSE(station->ChooseReportFile().has_value());
    folder.Write("old.txt", "x");
    ui.WillChoose(folder.File("old.txt"));
    ui.answers = {false};
    EXPECT_FALSE(station->ChooseReportFile().has_value());
}

} // namespace

// The archive the station keeps its reports and closings in, as a spy that
// can be told to refuse.
class ArchiveSpy : public ClosingArchive {
  public:
    std::variant<int64_t, FileError> KeepReport(const ArchivedReport& report) override {
        if (refuseReports) return FileError{"history.sqlite", ENOSPC, "the report", true};
        reports.push_back(report);
        return static_cast<int64_t>(reports.size());
    }
    std::optional<FileError> KeepClosingDue(int64_t report,
                                            const std::vector<int>& registers) override {
        if (refuseClosings) return FileError{"history.sqlite", ENOSPC, "the closing", true};
        due.push_back({report, registers});
        return std::nullopt;
    }
    std::variant<int64_t, FileError> KeepZeroed(int64_t report, int ecr) override {
        zeroed.push_back({report, ecr});
        return static_cast<int64_t>(zeroed.size());
    }
    std::optional<FileError> KeepWithdrawn(int64_t report, int ecr) override {
        withdrawn.push_back({report, ecr});
        return std::nullopt;
    }

    std::vector<ArchivedReport> reports;
    std::vector<std::pair<int64_t, std::vector<int>>> due;
    std::vector<std::pair<int64_t, int>> zeroed;
    std::vector<std::pair<int64_t, int>> withdrawn;
    bool refuseReports = false;
    bool refuseClosings = false;
};

class ArchivedReports : public ReportButtons {
  protected:
    void SetUp() override {
        ReportButtons::SetUp();
        station->SetArchive(&archive);
    }
    ArchiveSpy archive;
};

// The report adds the registers up; the archive keeps each one's own figures
// beside the text the report is reprinted from.
TEST_F(ArchivedReports, EachRegistersFiguresReachTheArchiveApart) {
    Run(Command::TotalSalesReport, {1, 2});
    ASSERT_EQ(archive.reports.size(), 1U);
    ArchivedReport kept = archive.reports.back();
    EXPECT_EQ(kept.Kind, ReportKind::Totals);
    EXPECT_EQ(kept.Text, ReportFileBytes(*reports().current, ReportFileForm::Text));
    ASSERT_EQ(kept.Registers.size(), 2U);
    for (int n : {0, 1}) {
        const EcrFigures& figures = kept.Registers[static_cast<std::size_t>(n)];
        EXPECT_EQ(figures.Ecr, n + 1);
        ASSERT_TRUE(figures.Totals.has_value());
        EXPECT_EQ(figures.Totals->NetTotal, (n + 1) * 1000.0);
        EXPECT_EQ(figures.Tenders.size(), 2U) << "check and other tenders";
    }
    EXPECT_EQ(reports().archived, std::optional<int64_t>(1));

    Run(Command::CashiersReport, {1, 2});
    ASSERT_EQ(archive.reports.size(), 2U);
    kept = archive.reports.back();
    EXPECT_EQ(kept.Kind, ReportKind::Cashiers);
    ASSERT_EQ(kept.Registers.size(), 2U);
    const std::pair<int, double> gross[] = {{1, 100}, {2, 250}};
    for (const auto& [ecr, amount] : gross) {
        const EcrFigures& figures = kept.Registers[static_cast<std::size_t>(ecr - 1)];
        ASSERT_EQ(figures.Cashiers.size(), 20U);
        EXPECT_EQ(figures.Cashiers[1].Name, "ANNA");
        EXPECT_EQ(figures.Cashiers[1].Gross, amount) << ecr;
        EXPECT_EQ(figures.Cashiers[0].Gross, 0) << ecr;
    }
    // A later read that is no report adds nothing to the next report's parts.
    EXPECT_FALSE(reports().parts[1].gathering || reports().parts[2].gathering);
}

// A report the archive did not take cannot be zeroed: the file is saved, the
// operator is told why Zeroize stays off, and a second Save tries again.
TEST_F(ArchivedReports, ZeroizeWaitsForTheArchiveToHoldTheReport) {
    archive.refuseReports = true;
    Run(Command::TotalSalesReport, {1, 2});
    EXPECT_FALSE(reports().archived.has_value());
    EXPECT_FALSE(reports().archiveProblem.empty());
    ASSERT_EQ(station->SaveReport(folder.File("day.txt"), "report\r\n"), std::nullopt);
    EXPECT_EQ(folder.Read("day.txt"), "report\r\n");
    Buttons(true, false, "saved, but not in the archive");
    EXPECT_NE(station->ZeroizeRefusal().find(reports().archiveProblem), std::string::npos);
    station->ZeroRegisters();
    Ready(1);
    EXPECT_TRUE(Zeroes(1).empty());

    archive.refuseReports = false;
    ASSERT_EQ(station->SaveReport(folder.File("day.txt"), "report\r\n"), std::nullopt);
    Buttons(false, true, "saved again, now in the archive");
    ASSERT_EQ(archive.reports.size(), 1U);
    EXPECT_EQ(archive.reports[0].Registers.size(), 2U);
}

// The closing is kept as due before any zero message goes out, for exactly
// the registers it goes to, and numbered for each once it has taken the
// message; a closing the archive refuses zeroes nobody.
TEST_F(ArchivedReports, NoRegisterIsZeroedBeforeItsClosingIsKept) {
    Run(Command::TotalSalesReport, {1, 2});
    ASSERT_EQ(station->SaveReport(folder.File("day.txt"), "x"), std::nullopt);
    archive.refuseClosings = true;
    station->ZeroRegisters();
    link.written.clear();
    Ready(1);
    Ready(2);
    EXPECT_TRUE(Zeroes(1).empty() && Zeroes(2).empty());
    Buttons(false, true, "the closing refused: Zeroize still on");
    ASSERT_FALSE(ui.infos.empty());
    EXPECT_NE(ui.infos.back().find("Not zeroed"), std::string::npos) << ui.infos.back();

    archive.refuseClosings = false;
    StationInternals::Of(*station).SetOnline(2, false);
    station->ZeroRegisters();
    ASSERT_EQ(archive.due.size(), 1U);
    EXPECT_EQ(archive.due[0], (std::pair<int64_t, std::vector<int>>{1, {1}}));
    Ready(1);
    EXPECT_EQ(Zeroes(1).size(), 1U);
    EXPECT_TRUE(archive.zeroed.empty()) << "sent, not yet taken";
    Deliver(1, "E");
    EXPECT_EQ(archive.zeroed, (std::vector<std::pair<int64_t, int>>{{1, 1}}));
    EXPECT_EQ(reports().closings, (std::vector<ClosingNumber>{{1, 1}}));
}

// A register that never takes its zero message has no closing: its figures
// stay for the next one, which would otherwise count them twice.
TEST_F(ArchivedReports, AZeroNotTakenIsNoClosing) {
    Run(Command::TotalSalesReport, {1, 2});
    ASSERT_EQ(station->SaveReport(folder.File("day.txt"), "x"), std::nullopt);
    station->ZeroRegisters();
    Ready(1);
    Ready(2);
    Deliver(2, "E");
    for (int second = 0; second < 12 && reports().ZeroInFlight(); ++second) {
        Ready(2);
        Seconds(1);
    }
    ASSERT_FALSE(reports().ZeroInFlight());
    EXPECT_TRUE(reports().notZeroed[1]);
    ASSERT_EQ(archive.due.size(), 1U);
    EXPECT_EQ(archive.due[0].second, (std::vector<int>{1, 2}));
    EXPECT_EQ(archive.zeroed, (std::vector<std::pair<int64_t, int>>{{1, 2}}));
    EXPECT_EQ(reports().closings, (std::vector<ClosingNumber>{{2, 1}}));
    // Told, so that the archive never numbers it as a zero taken.
    EXPECT_EQ(archive.withdrawn, (std::vector<std::pair<int64_t, int>>{{1, 1}}));
}

// A register goes on dumping what it was asked before an abort. Those blocks
// are no answer to the next read: taken for it, the rest of a department
// dump became the next report's options and every later request of that
// register was one dump out of step.
TEST_F(ReportButtons, TheRestOfAnAbortedDumpIsNoAnswerToTheNextRead) {
    Run(Command::DepartmentsReport, {1}); // the first report, whole
    Choose(Command::DepartmentsReport, {1});
    station->ConfirmSelection();
    station->DispatchCommand();
    Ready(1); // the opening record
    Ready(1); // the department request
    Deliver(1, "&" + std::string(192, 'D'), 9);
    station->AbortTransfer();
    Choose(Command::TotalSalesReport, {1});
    station->ConfirmSelection();
    station->DispatchCommand();
    ASSERT_EQ(station->Context(1).transferState, ReaderPhase::ReportOptions);
    Deliver(1, "&" + std::string(64, 'D'), 0); // the end of the department dump
    EXPECT_EQ(station->Context(1).transferState, ReaderPhase::ReportOptions);
    AnswerChain({1});
    ASSERT_TRUE(reports().current.has_value());
    const std::vector<std::string>& lines = reports().current->Lines;
    const auto net = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("Daily Net Total", 0) == 0;
    });
    ASSERT_NE(net, lines.end());
    EXPECT_EQ(net->substr(net->size() - 6), " 10.00") << *net;
}
