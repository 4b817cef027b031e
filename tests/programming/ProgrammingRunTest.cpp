/*
 * Tests the programming run over a scripted link driven one step at a time. The fixture brings
 * registers 1 and 2 on line, puts PLU 5 into the image and clears what the link has written. Each
 * test chooses registers and starts a run, then plays the registers' side with Ready, Deliver and
 * Answer, advancing the clock to make a register fall silent. It checks what each register was
 * sent, the progress window, monitor lines, info messages and the audit log. The later tests cover
 * the waits before a run begins, the fiscal question and when the service code field is shown.
 */
#include "StationFixture.h"

#include "audit/AuditEntry.h"
#include "audit/AuditTrail.h"
#include "engine/ReaderPhase.h"
#include "engine/programming/ConfigureCommands.h"
#include "engine/programming/ProgrammingJob.h"

#include <filesystem>
#include <map>

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// A programming run over the scripted link: registers 1 and 2 on line and
// chosen, PLU 5 sent from the PLU editor (no type read comes first, so the
// run starts at once).
class SinglePluRun : public StationFixture {
  protected:
    void SetUp() override {
        StationFixture::SetUp();
        StartStation();
        BringOnline(1);
        BringOnline(2);
        Plu& plu = station->image().Plus[5];
        plu.Descr = "AB";
        plu.Price = 250;
        plu.MajorDept = 1;
        // Clears the sign-on traffic so WrittenTo shows only the run's lines.
        link.written.clear();
    }

    // Shows the write selection for the on-line registers, ticks exactly the listed ones and
    // confirms with password "0".
    void Choose(std::vector<int> ecrs) {
        station->selection().ShowWriteSelection(true, false, station->onlineEcr());
        for (int ecr = 1; ecr <= EcrCount; ++ecr)
            station->selection().SetTicked(ecr,
                                           std::find(ecrs.begin(), ecrs.end(), ecr) != ecrs.end());
        station->selection().EnterPassword("0");
        station->ConfirmSelection();
    }

    // What a register does with the line it was sent: "E" after a line that
    // ends a key sequence, then its ready.
    void Answer(int ecr) {
        // answered keeps per register how many lines were already seen, so "E" goes only after a
        // new line ending in 'K'. After "3435=XK" the register gets "E" then its ready; after
        // "611=5=" it gets only the ready.
        const Lines sent = WrittenTo(ecr);
        auto& done = answered[ecr];
        if (sent.size() > done && sent.back().back() == 'K') Deliver(ecr, "E");
        done = sent.size();
        Ready(ecr);
    }

    void SendPlu5() {
        station->SendPlu(5);
        station->FastLoop();
    }

    std::map<int, std::size_t> answered;
    // The eight lines expected for PLU 5 as set up in SetUp, in file order, two lines per section.
    static inline const Lines Plu5 = {"611=5=", "3435=XK", "612=5=", "250=XK",
                                      "613=5=", "2=XK",    "614=5=", "0=XK"};
};

// Each register takes its next line at its own ready: one waiting for
// another would have its ready answered by the link meanwhile.
TEST_F(SinglePluRun, EachRegisterTakesTheFileAtItsOwnPace) {
    Choose({1, 2});
    SendPlu5();
    ASSERT_TRUE(station->ProgActive());
    EXPECT_EQ(folder.Read("prog1.out"),
              "611=5=\r\n3435=XK\r\n612=5=\r\n250=XK\r\n613=5=\r\n2=XK\r\n614=5=\r\n0=XK\r\n");
    // Ten turns for eight lines: the two extra readies show that nothing follows the file.
    for (int turn = 0; turn < 10; ++turn)
        Answer(1);
    EXPECT_EQ(WrittenTo(1), Plu5);
    EXPECT_TRUE(WrittenTo(2).empty());
    // Register 2 has the whole file still to come; the progress shows it.
    EXPECT_TRUE(station->ProgActive());
    // Register 2 has not started, so the progress still names the first sequence.
    EXPECT_EQ(station->progress().ItemText(), "PROG Sequence 1");
    for (int turn = 0; turn < 10; ++turn)
        Answer(2);
    EXPECT_EQ(WrittenTo(2), Plu5);
    EXPECT_FALSE(station->ProgActive());
    EXPECT_EQ(station->monitor().Line(MonitorLine::TransferStatus), "PROG Completed ");
    EXPECT_EQ(station->Context(1).transferState, ReaderPhase::Idle);
    EXPECT_TRUE(station->menus().ConfigureEnabled());
    EXPECT_TRUE(ui.infos.empty());
}

TEST_F(SinglePluRun, ProgressFollowsTheLinesSent) {
    Choose({1});
    SendPlu5();
    EXPECT_TRUE(station->progress().Visible());
    EXPECT_TRUE(station->progress().Bar2Visible());
    EXPECT_EQ(station->progress().Title(), "PLU n. 5");
    // One line of eight is 12.5 %, shown as 12. After three more readies four lines are out,
    // giving 50.
    EXPECT_EQ(station->progress().Bar2(), 12); // the first of eight lines is out
    Ready(1);
    Ready(1);
    Ready(1);
    EXPECT_EQ(station->progress().ItemText(), "PROG Sequence 4");
    EXPECT_EQ(station->progress().Bar2(), 50);
    EXPECT_FALSE(station->menus().ConfigureEnabled());
    EXPECT_TRUE(station->menus().AbortEnabled());
}

TEST_F(SinglePluRun, ARefusingRegisterDropsOutAndTheOtherFinishes) {
    Choose({1, 2});
    SendPlu5();
    Answer(1);
    Answer(2);
    // "G" after register 2's first line is taken as a refusal, so it got only that line.
    Deliver(2, "G");
    EXPECT_EQ(station->monitor().Line(MonitorLine::FailOn), "Fail On  ECR : 2. ");
    for (int line = 0; line < 10; ++line)
        Answer(1);
    EXPECT_EQ(WrittenTo(1), Plu5);
    EXPECT_EQ(WrittenTo(2), (Lines{"611=5="}));
    EXPECT_FALSE(station->ProgActive());
    station->FastLoop(); // the failure message queued at the end of the run
    EXPECT_EQ(ui.infos, (Lines{"Error on ECR : 2. "}));
}

// The run's end is in the audit log: what was programmed, on which
// registers, and which dropped out.
TEST_F(SinglePluRun, TheRunsEndIsAudited) {
    // A fixed clock makes the entry's time fixed. The trail is installed for the run and removed
    // before the log is read.
    AuditTrail trail(folder.Dir(), "window", [] { return std::time_t{1765620000}; });
    Audit::Install(&trail);
    Choose({1, 2});
    SendPlu5();
    Answer(1);
    Answer(2);
    Deliver(2, "G");
    for (int line = 0; line < 10; ++line)
        Answer(1);
    Audit::Install(nullptr);
    ASSERT_FALSE(station->ProgActive());
    const auto read = trail.Log().Read();
    ASSERT_TRUE(std::holds_alternative<std::vector<AuditEntry>>(read));
    const auto& entries = std::get<std::vector<AuditEntry>>(read);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Action, AuditAction::Program);
    EXPECT_EQ(entries[0].Ecr, "1");
    // Ecr names only register 1; the dropped register is listed in the details.
    EXPECT_EQ(entries[0].Details, "plu 5, completed; failed on 2");
}

TEST_F(SinglePluRun, ASilentRegisterDropsOutAfterTheLimit) {
    Choose({1, 2});
    SendPlu5();
    // At 9 s register 2 is still programming, and by 11 s of silence it is dropped, so the limit
    // with this fixture lies between those two.
    clock.Advance(9s);
    Answer(1);
    EXPECT_EQ(station->Context(2).transferState, ReaderPhase::Programming);
    clock.Advance(2s);
    station->FastLoop();
    EXPECT_EQ(station->Context(2).transferState, ReaderPhase::Idle);
    EXPECT_EQ(station->monitor().Line(MonitorLine::FailOn), "Fail On  ECR : 2. ");
    for (int line = 0; line < 10; ++line)
        Answer(1);
    EXPECT_EQ(WrittenTo(1), Plu5);
    EXPECT_FALSE(station->ProgActive());
    station->FastLoop();
    EXPECT_EQ(ui.infos, (Lines{"Error on ECR : 2. "}));
}

// A register that breaks a message mid-run is asked to sign on again; the
// line it was to get next goes after that request, not lost.
TEST_F(SinglePluRun, ALineDisplacedByTheSignOnRequestGoesAfterIt) {
    Choose({1});
    SendPlu5();
    Answer(1);
    // A broken message from register 1 makes the run insert "D113==" right after the first line,
    // then carry on with the file.
    Deliver(1, "12!");
    for (int turn = 0; turn < 10; ++turn)
        Answer(1);
    Lines expected = Plu5;
    expected.insert(expected.begin() + 1, "D113==");
    EXPECT_EQ(WrittenTo(1), expected);
    EXPECT_FALSE(station->ProgActive());
}

TEST_F(SinglePluRun, AbortEndsTheRunAndClosesTheSection) {
    Choose({1});
    SendPlu5();
    Ready(1);
    ui.answers = {true};
    station->QueueCommand(Command::Abort);
    station->FastLoop();
    // The register hears the section closed at its next ready, and the run
    // ends with nobody left in it.
    Ready(1);
    // Only the first line and the closing "=KXK" were sent.
    EXPECT_EQ(WrittenTo(1), (Lines{"611=5=", "=KXK"}));
    EXPECT_FALSE(station->ProgActive());
    EXPECT_TRUE(station->menus().ConfigureEnabled());
}

TEST_F(SinglePluRun, AFileThatCannotBeWrittenSendsNothing) {
    // A non-empty directory named prog1.out stands where the file must be written, so the run
    // cannot create it.
    std::filesystem::create_directory(folder.File("prog1.out"));
    folder.Write("prog1.out/keep", "x");
    Choose({1});
    SendPlu5();
    EXPECT_FALSE(station->ProgActive());
    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_NE(ui.infos[0].find("prog1.out"), std::string::npos) << ui.infos[0];
    EXPECT_EQ(station->Context(1).transferState, ReaderPhase::Idle);
    Ready(1);
    // Nothing goes to the register even when it is ready.
    EXPECT_TRUE(link.written.empty());
    EXPECT_TRUE(station->menus().ConfigureEnabled());
}

// Without chosen registers, the selection asks for a password but no service code. The password
// typed here, "77", shows up in the first line sent.
TEST_F(SinglePluRun, WithoutChosenRegistersTheEditorAsksForThemFirst) {
    SendPlu5();
    EXPECT_FALSE(station->ProgActive());
    ASSERT_TRUE(station->selection().Visible());
    EXPECT_TRUE(station->selection().PasswordShown());
    EXPECT_FALSE(station->selection().ServiceCodeShown());
    station->selection().SetTicked(2, false);
    station->selection().EnterPassword("77");
    station->ConfirmSelection();
    station->FastLoop();
    ASSERT_TRUE(station->ProgActive());
    Ready(1);
    EXPECT_EQ(WrittenTo(1), (Lines{"611=77=5="}));
    EXPECT_EQ(station->Context(2).transferState, ReaderPhase::Idle);
}

// The driver's waits are states: the main loop keeps turning, and Abort
// reaches them.
class ProgrammingDriverWaits : public SinglePluRun {};

// Departments first read the register's type. Abort needs two loop turns to clear the wait, and
// the command is dropped before any file is written.
TEST_F(ProgrammingDriverWaits, TheTypeReadComesFirstAndAbortDropsTheCommand) {
    station->ChooseTargetsForWrite(Command::ConfigureDepartments);
    EXPECT_EQ(ui.infos, (Lines{"Be shure that ECR's have been zeroed!"}));
    EXPECT_TRUE(station->selection().PasswordShown());
    EXPECT_FALSE(station->selection().ServiceCodeShown());
    station->selection().SetTicked(2, false);
    station->selection().EnterPassword("0");
    station->ConfirmSelection();
    station->FastLoop();
    EXPECT_EQ(station->Context(1).transferState, ReaderPhase::TypeOptions);
    EXPECT_TRUE(station->DumpActive());
    EXPECT_EQ(station->programming().run().wait, ProgrammingRun::Wait::ForTypeRead);
    ui.answers = {true};
    station->QueueCommand(Command::Abort);
    station->FastLoop();
    station->FastLoop();
    EXPECT_EQ(station->programming().run().wait, ProgrammingRun::Wait::None);
    EXPECT_FALSE(station->ProgActive());
    EXPECT_FALSE(folder.Exists("prog1.out"));
}

// A read is running on register 1, so the configure command waits for idle instead of starting;
// register 2 is untouched meanwhile.
TEST_F(ProgrammingDriverWaits, ARunningReadIsWaitedFor) {
    Choose({1, 2});
    station->QueueCommand(Command::GetVatOptions);
    station->FastLoop();
    ASSERT_TRUE(station->DumpActive());
    // Register 1 is being read; register 2 is programmed once that is over.
    station->QueueCommand(Command::ConfigureCashiers);
    station->FastLoop();
    EXPECT_EQ(station->programming().run().wait, ProgrammingRun::Wait::ForIdle);
    EXPECT_EQ(station->Context(1).transferState, ReaderPhase::VatOptions);
    EXPECT_EQ(station->Context(2).transferState, ReaderPhase::Idle);
}

// answers are queued for the UI's questions; asked says whether the fiscal question must appear,
// and runs says whether the run must start.
struct FiscalCase {
    const char* name;
    CommandCode code;
    bool fiscal;
    std::deque<bool> answers;
    bool asked;
    bool runs;
};

class FiscalQuestion : public SinglePluRun, public ::testing::WithParamInterface<FiscalCase> {};

TEST_P(FiscalQuestion, HeaderAndVatRatesAskFirst) {
    Choose({1});
    station->image().Model.Fiscal = GetParam().fiscal;
    ui.answers = GetParam().answers;
    station->QueueCommand(GetParam().code);
    station->FastLoop();
    EXPECT_EQ(!ui.questions.empty(), GetParam().asked);
    if (GetParam().asked) {
        EXPECT_EQ(ui.questions.front(), "Write on Fiscal Memory?");
    }
    // A started run shows as a wait other than None and a disabled Configure menu.
    EXPECT_EQ(station->programming().run().wait != ProgrammingRun::Wait::None, GetParam().runs);
    EXPECT_EQ(station->menus().ConfigureEnabled(), !GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FiscalQuestion,
    ::testing::Values(FiscalCase{"HeaderNo", Command::ConfigureHeader, true, {false}, true, false},
                      FiscalCase{"HeaderYes", Command::ConfigureHeader, true, {true}, true, true},
                      FiscalCase{"VatNo", Command::ConfigureVatRates, true, {false}, true, false},
                      FiscalCase{"NotFiscal", Command::ConfigureVatRates, false, {}, false, true},
                      FiscalCase{"Messages", Command::ConfigureMessages, true, {}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The service code field appears for Header and AllData but not for Plu. The command stays queued
// while the selection is open, and CancelSelection clears it before the next code.
TEST_F(SinglePluRun, HeaderAndAllDataAskForTheServiceCode) {
    for (CommandCode code :
         {Command::ConfigureHeader, Command::ConfigureAllData, Command::ConfigurePlu}) {
        station->ChooseTargetsForWrite(code);
        EXPECT_EQ(station->selection().ServiceCodeShown(), code != Command::ConfigurePlu) << code;
        EXPECT_EQ(station->NextCommand(), code);
        station->CancelSelection();
    }
}

} // namespace
