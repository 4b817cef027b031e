/*
 * Tests how queued commands become work for the station. Get Data reads fill the shared request
 * list with an opening text and one request per block, then set the chosen register's reader
 * phase. Abort, refusals and line errors each end a read; the tests check what each leaves on the
 * register, the request list, the menus and the monitor. Quit and the configuration file commands
 * are covered too. Each test goes through the fake link, UI answers, clock and folder of the
 * StationFixture base.
 */
#include "StationFixture.h"
#include "StationInternals.h"

#include "engine/ReaderPhase.h"

#include <gtest/gtest.h>

namespace {

// Starts the station with registers 1 and 2 on line, so a read has two possible targets and the
// tests can check that only the ticked one gets work.
class Dispatch : public StationFixture {
  protected:
    void SetUp() override {
        StationFixture::SetUp();
        StartStation();
        BringOnline(1);
        BringOnline(2);
    }
    // Get Data on one register, confirmed and dispatched.
    void GetData(CommandCode code, int ecr) {
        // The order matters: targets are chosen for the code, the register is ticked, the
        // selection is confirmed, and only then does dispatching the queued command build its
        // requests.
        station->ChooseTargetsForRead(code);
        station->selection().SetTicked(ecr, true);
        station->ConfirmSelection();
        station->DispatchCommand();
    }
    std::vector<std::string> RequestTexts() {
        std::vector<std::string> texts;
        // The list is indexed from 1, and its used slots run without gaps, so the first empty slot
        // ends the copy.
        for (int n = 1; n <= RequestList::Count && !station->requestList()[n].empty(); ++n)
            texts.push_back(station->requestList()[n]);
        return texts;
    }
};

std::string Req(const char* code) {
    // For example, Req("920") gives "\n920=73184=".
    return std::string("\n") + code + "=73184=";
}
// The literal is split in two because a hex escape takes every hex digit after it, so "\x05204"
// would not be byte 5 followed by "204".
const std::string Opening = "\x05"
                            "204==";

TEST_F(Dispatch, EachGetDataItemQueuesItsRequests) {
    struct Case {
        CommandCode code;
        int pluCount;
        bool currencies;
        std::vector<std::string> requests;
        ReaderPhase phase;
    };
    // PLU requests grow with the model's PLU count: 1500 needs 927 to 929, 1501 adds 930, and 3500
    // also adds 946 to 948. Get All Data reads the PLUs first and then the other tables. Request
    // 945 is added after 920 only when currencies are enabled.
    const std::vector<Case> cases = {
        {Command::GetPlu,
         1500,
         false,
         {Opening, Req("927"), Req("928"), Req("929")},
         ReaderPhase::Plu},
        {Command::GetPlu,
         1501,
         false,
         {Opening, Req("927"), Req("928"), Req("929"), Req("930")},
         ReaderPhase::Plu},
        {Command::GetPlu,
         3500,
         false,
         {Opening, Req("927"), Req("928"), Req("929"), Req("930"), Req("946"), Req("947"),
          Req("948")},
         ReaderPhase::Plu},
        {Command::GetDepartments, 3500, false, {Opening, Req("920")}, ReaderPhase::Departments},
        {Command::GetCashiers, 3500, false, {Opening, Req("921")}, ReaderPhase::Cashiers},
        {Command::GetMessages, 3500, false, {Opening, Req("922"), Req("923")}, ReaderPhase::Header},
        {Command::GetVatOptions, 3500, false, {Opening, Req("924")}, ReaderPhase::VatOptions},
        {Command::GetCurrencies, 3500, false, {Opening, Req("945")}, ReaderPhase::Tenders},
        {Command::GetAllData,
         1500,
         false,
         {Opening, Req("927"), Req("928"), Req("929"), Req("920"), Req("921"), Req("922"),
          Req("923"), Req("924")},
         ReaderPhase::PluFull},
        {Command::GetAllData,
         1500,
         true,
         {Opening, Req("927"), Req("928"), Req("929"), Req("920"), Req("945"), Req("921"),
          Req("922"), Req("923"), Req("924")},
         ReaderPhase::PluFull},
    };
    for (const Case& c : cases) {
        station->image().Model.PluCount = c.pluCount;
        station->image().Model.CurrenciesEnabled = c.currencies;
        GetData(c.code, 2);
        EXPECT_EQ(RequestTexts(), c.requests) << c.code << " " << c.pluCount;
        EXPECT_EQ(station->Context(2).transferState, c.phase) << c.code;
        // The total counts every queued text, including the opening, so a departments read has a
        // total of 2.
        EXPECT_EQ(station->Context(2).requestsTotal, static_cast<int32_t>(c.requests.size()))
            << c.code;
        EXPECT_EQ(station->Context(1).transferState, ReaderPhase::Idle) << c.code;
        EXPECT_TRUE(station->DumpActive());
        // Back to idle for the next case.
        ui.answers = {true};
        station->QueueCommand(Command::Abort);
        station->DispatchCommand();
        ASSERT_FALSE(station->DumpActive());
    }
}

TEST_F(Dispatch, AReadWhileAnotherRunsIsRefused) {
    // The second read is refused while the first one runs, and the request list still holds only
    // the first read's texts.
    GetData(Command::GetDepartments, 1);
    GetData(Command::GetPlu, 2);
    EXPECT_EQ(ui.infos, (std::vector<std::string>{" ECR Connection Already Active ! "}));
    EXPECT_EQ(station->Context(2).transferState, ReaderPhase::Idle);
    EXPECT_EQ(RequestTexts(), (std::vector<std::string>{Opening, Req("920")}));
}

TEST_F(Dispatch, AbortWithNothingRunningAsksNothing) {
    // With no read running, Abort asks no question.
    station->QueueCommand(Command::Abort);
    station->DispatchCommand();
    EXPECT_TRUE(ui.questions.empty());
}

TEST_F(Dispatch, AbortClosesTheRegistersSectionAndFreesTheStation) {
    GetData(Command::GetPlu, 2);
    Ready(2);
    // Answering "no" keeps the read running; only the second Abort, answered "yes", clears it.
    ui.answers = {false};
    station->QueueCommand(Command::Abort);
    station->DispatchCommand();
    EXPECT_TRUE(station->DumpActive());
    ui.answers = {true};
    station->QueueCommand(Command::Abort);
    station->DispatchCommand();
    EXPECT_EQ(ui.questions.back(), " Abort Data Transfer ? ");
    EXPECT_FALSE(station->DumpActive());
    EXPECT_TRUE(station->requestList().Empty());
    EXPECT_EQ(station->Context(2).transferState, ReaderPhase::Idle);
    EXPECT_EQ(station->Context(2).requestsTotal, 0);
    EXPECT_TRUE(station->menus().GetDataEnabled());
    EXPECT_FALSE(station->menus().AbortEnabled());
    Ready(2);
    // The register's first Ready sent the opening, and its next Ready after the abort sends "=KXK"
    // to close its section.
    EXPECT_EQ(WrittenTo(2), (std::vector<std::string>{Opening, "=KXK"}));
    // A block still on its way is dropped.
    Deliver(2, "&" + std::string(192, 'x'));
    EXPECT_EQ(station->Context(2).blocksReceived, 0);
}

TEST_F(Dispatch, ARefusalFailsTheRegisterAndReportsItWhenTheReadEnds) {
    GetData(Command::GetDepartments, 2);
    Ready(2);
    // "G" is a refusal. Register 2 is the only target, so the read ends at once, and the failure
    // is only marked until the pending TransferFailed command is dispatched. That dispatch shows
    // the error and clears both the FailOn line and the register's failed flag.
    link.Send(2, "G");
    station->PollStep();
    EXPECT_EQ(station->Context(2).transferState, ReaderPhase::Idle);
    EXPECT_TRUE(station->failedEcr()[2]);
    EXPECT_EQ(station->monitor().Line(MonitorLine::FailOn), "Fail On  ECR : 2. ");
    EXPECT_EQ(station->monitor().Line(MonitorLine::TransferStatus), "DUMP Completed ");
    EXPECT_FALSE(station->DumpActive());
    EXPECT_TRUE(station->requestList().Empty());
    // 9000 came through nextCommand.
    EXPECT_EQ(station->PendingCommand(), Command::TransferFailed);
    station->DispatchCommand();
    EXPECT_EQ(ui.infos, (std::vector<std::string>{"Error on ECR : 2. "}));
    EXPECT_EQ(station->monitor().Line(MonitorLine::FailOn), "");
    EXPECT_FALSE(station->failedEcr()[2]);
}

TEST_F(Dispatch, ALineErrorFailsTheRegisterAndTriesItsPortAgain) {
    GetData(Command::GetPlu, 1);
    Ready(1);
    Ready(1);
    const std::size_t opens = link.opens.size();
    // The port is set to fail, so the single reopen after the line error fails too, and the
    // monitor shows the link as not connected.
    link.failingPorts = {"/dev/ecr1"};
    Deliver(1, "&partial", 7);
    EXPECT_EQ(station->monitor().Line(MonitorLine::TransferStatus), "DUMP Completed ");
    EXPECT_TRUE(ui.infos.size() == 1 && ui.infos[0] == "Error on ECR : 1. ");
    EXPECT_EQ(link.opens.size(), opens + 1);
    EXPECT_EQ(link.opens.back().port, "/dev/ecr1");
    EXPECT_EQ(station->monitor().Line(MonitorLine::OnlineEcrs), "NOT CONNECTED!");
    EXPECT_FALSE(station->DumpActive());
}

TEST_F(Dispatch, AnUnexpectedEFailsTheTransfer) {
    GetData(Command::GetDepartments, 1);
    Ready(1);
    // An "E" where a data block is expected counts as a failure and is reported as an error on
    // that register.
    Deliver(1, "E");
    EXPECT_EQ(ui.infos, (std::vector<std::string>{"Error on ECR : 1. "}));
}

TEST_F(Dispatch, AFailedRegisterLeavesTheOtherOnesRequests) {
    // Both registers asked at once, as the reports do.
    auto& selection = station->selection();
    // Ticking the selection directly and clearing nextCommand sends one request set to both
    // registers at once. Register 1's refusal must leave register 2's opening and request in
    // place, and the read stays active.
    selection.selectedEcr[1] = selection.selectedEcr[2] = true;
    StationInternals::Of(*station).commands.nextCommand = 0;
    station->QueueCommand(Command::GetDepartments);
    station->DispatchCommand();
    ASSERT_EQ(station->Context(1).requestsTotal, 2);
    Ready(1);
    Deliver(1, "G");
    Ready(2);
    Ready(2);
    EXPECT_EQ(WrittenTo(2), (std::vector<std::string>{Opening, Req("920")}));
    EXPECT_TRUE(station->DumpActive());
}

// A register chosen while it was on line and silent since takes no part in
// the read; once the read has ended nothing of it is left on that register,
// which then counts down off line like any idle one.
TEST_F(Dispatch, AReadLeavesNothingOnAChosenRegisterThatWasOffLine) {
    auto& selection = station->selection();
    selection.selectedEcr[1] = selection.selectedEcr[2] = true;
    // Register 2 is ticked but goes off line before the dispatch, so only register 1 takes part in
    // the read.
    StationInternals::Of(*station).SetOnline(2, false);
    station->QueueCommand(Command::GetDepartments);
    station->DispatchCommand();
    Ready(1);
    Ready(1);
    // The departments dump is 32 bytes per department. Receiving all of it ends the read, because
    // register 2 has no requests to wait for.
    Dump(1, std::string(32 * static_cast<std::size_t>(station->image().Model.DeptCount), '\0'));
    ASSERT_FALSE(station->DumpActive());
    EXPECT_EQ(station->Context(2).transferState, ReaderPhase::Idle);
    EXPECT_EQ(station->Context(2).requestsTotal, 0);
    Deliver(2, "!TILL         05-0B   ");
    ASSERT_TRUE(station->Online(2));
    // After signing on, register 2 is idle, so it goes off line after five silent seconds like any
    // other register.
    Seconds(5);
    EXPECT_FALSE(station->Online(2));
}

TEST_F(Dispatch, QuitAsksToSaveThenToQuitAndWritesTheDefaults) {
    station->image().Modified = true;
    // The first answer declines the save and the second declines the quit. Nothing is closed and
    // no defaults file is written.
    ui.answers = {false, false};
    EXPECT_FALSE(station->ConfirmQuit());
    EXPECT_EQ(ui.questions, (std::vector<std::string>{" Modified data not saved ! Save ?",
                                                      "Do you really want to quit?"}));
    EXPECT_TRUE(link.closes.empty() || link.closes.back() == 0);
    const std::size_t closes = link.closes.size();
    EXPECT_FALSE(folder.Exists("Default.txt"));

    // Confirming the quit closes the link once, with 0, and writes Default.txt.
    ui.answers = {false, true};
    EXPECT_TRUE(station->ConfirmQuit());
    EXPECT_EQ(link.closes.size(), closes + 1);
    EXPECT_EQ(link.closes.back(), 0);
    EXPECT_TRUE(folder.Exists("Default.txt"));
}

TEST_F(Dispatch, TheFileMenuAndAShellSaveAndLoadAlike) {
    station->image().Departments[1].Descr = "FRESH FOOD";
    station->image().Modified = true;
    uint64_t revision = station->Changes().image;
    // The menu save takes its file name from the UI's file dialog, while the shell calls below
    // pass a path directly. The image revision rises on every save and every successful load.
    ui.WillChoose(folder.File("menu"));
    station->QueueCommand(Command::SaveConfFile);
    station->DispatchCommand();
    ASSERT_TRUE(folder.Exists("menu.dat"));
    EXPECT_GT(station->Changes().image, revision);

    revision = station->Changes().image;
    ASSERT_EQ(station->SaveConfigFile(folder.File("shell.dat")), std::nullopt);
    // Both ways of saving write the same bytes for the same image.
    EXPECT_EQ(folder.Read("shell.dat"), folder.Read("menu.dat"));
    EXPECT_GT(station->Changes().image, revision);

    station->image().Departments[1].Descr = "CHANGED";
    station->image().Modified = true;
    revision = station->Changes().image;
    ASSERT_EQ(station->LoadConfigFile(folder.File("shell.dat")), std::nullopt);
    EXPECT_EQ(station->image().Departments[1].Descr, "FRESH FOOD");
    EXPECT_GT(station->Changes().image, revision);
    // The shell has chosen: no question, no file dialog beyond the menu's.
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(ui.fileRequests.size(), 1u);

    revision = station->Changes().image;
    // A missing file comes back as a NotOpened error; the image revision stays the same and no
    // info message is shown.
    const auto error = station->LoadConfigFile(folder.File("none.dat"));
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->NotOpened);
    EXPECT_EQ(station->Changes().image, revision);
    EXPECT_TRUE(ui.infos.empty());
}

TEST_F(Dispatch, UnknownCodesAreIgnored) {
    // An unknown code is used up without any message, so nothing stays pending.
    station->QueueCommand(4242);
    station->DispatchCommand();
    EXPECT_TRUE(ui.infos.empty());
    EXPECT_FALSE(station->CommandPending());
}

} // namespace
