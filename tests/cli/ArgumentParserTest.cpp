/*
 * Checks that ParseArguments turns the command-line words into a CliRequest for each command, or
 * into an error with its exact wording, and that DataFileName completes a data file's path. The
 * tests cover both option forms, --name value and --name=value, options placed before or after the
 * command, and the defaults when an option is left out. They also check the command code that each
 * read KIND, program MODE and report KIND maps to, and that --version and --help win over other
 * mistakes. Register flags are read from index 1 to EcrCount.
 */
#include "cli/ArgumentParser.h"
#include "cli/DataFileName.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Words = std::vector<std::string>;

TEST(ArgumentParser, ReadTakesKindRegisterFileAndTimeout) {
    // --data comes before the command, --out uses the joined form, and --ecr and --timeout use the
    // separate one; all must land in the same request.
    const auto parsed = ParseArguments({"--data", "/srv/shop", "read", "vat-options", "--ecr", "3",
                                        "--out=day.dat", "--timeout", "5"});
    ASSERT_TRUE(parsed.request) << parsed.error;
    const CliRequest& r = *parsed.request;
    EXPECT_EQ(r.kind, CliRequest::Kind::Read);
    EXPECT_EQ(r.dataDir, "/srv/shop");
    EXPECT_EQ(r.command, Command::GetVatOptions);
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        EXPECT_EQ(r.registers[ecr], ecr == 3) << ecr;
    EXPECT_EQ(r.outFile, "day.dat");
    EXPECT_EQ(r.timeoutSeconds, 5);
    // yes stays false unless --yes is given.
    EXPECT_FALSE(r.yes);
}

TEST(ArgumentParser, EveryKindHasItsGetDataCode) {
    const std::pair<const char*, CommandCode> kinds[] = {
        {"all", 7007},      {"plu", 7002},         {"departments", 7003}, {"cashiers", 7004},
        {"messages", 7005}, {"vat-options", 7006}, {"currencies", 7008},
    };
    for (const auto& [kind, code] : kinds) {
        // Each KIND is given one register and no --timeout, so the default of 30 seconds is
        // checked too.
        const auto parsed = ParseArguments({"read", kind, "--ecr", "1"});
        ASSERT_TRUE(parsed.request) << kind << ": " << parsed.error;
        EXPECT_EQ(parsed.request->command, code) << kind;
        EXPECT_EQ(parsed.request->timeoutSeconds, 30) << kind;
    }
}

TEST(ArgumentParser, ProgramTakesModeRegistersFileAndCredentials) {
    // Here --ecr takes a comma list, since program may go to several registers; the password and
    // service code are kept as the text typed.
    const auto parsed = ParseArguments({"program", "header", "--ecr", "2,5,8", "--in", "shop.dat",
                                        "--password", "1234", "--service-code=73184", "--yes"});
    ASSERT_TRUE(parsed.request) << parsed.error;
    const CliRequest& r = *parsed.request;
    EXPECT_EQ(r.kind, CliRequest::Kind::Program);
    EXPECT_EQ(r.command, 4001);
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        EXPECT_EQ(r.registers[ecr], ecr == 2 || ecr == 5 || ecr == 8) << ecr;
    EXPECT_EQ(r.inFile, "shop.dat");
    EXPECT_EQ(r.password, "1234");
    EXPECT_EQ(r.serviceCode, "73184");
    EXPECT_TRUE(r.yes);
    EXPECT_EQ(r.timeoutSeconds, 30);

    // Without --password and --service-code both stay empty, which is kept apart from a value that
    // was given.
    const auto plain = ParseArguments({"program", "plu", "--ecr", "1", "--in", "shop.dat"});
    ASSERT_TRUE(plain.request) << plain.error;
    EXPECT_EQ(plain.request->password, std::nullopt);
    EXPECT_EQ(plain.request->serviceCode, std::nullopt);
    EXPECT_FALSE(plain.request->yes);
}

TEST(ArgumentParser, EveryModeHasItsConfigureCode) {
    const std::pair<const char*, CommandCode> modes[] = {
        {"header", 4001},      {"messages", 4002},   {"vat", 4003},     {"cashiers", 4004},
        {"departments", 4005}, {"plu", 4006},        {"options", 4007}, {"currencies", 4008},
        {"all", 4009},         {"plu-prices", 4012},
    };
    for (const auto& [mode, code] : modes) {
        // Every MODE needs --ecr and --in, so both are given with each.
        const auto parsed = ParseArguments({"program", mode, "--ecr", "1", "--in", "x.dat"});
        ASSERT_TRUE(parsed.request) << mode << ": " << parsed.error;
        EXPECT_EQ(parsed.request->command, code) << mode;
    }
}

TEST(ArgumentParser, ReportTakesKindRegistersFileFormAndZero) {
    const struct {
        Words args;
        CommandCode command;
        ReportFileForm form;
        bool zero;
    } cases[] = {
        {{"report", "totals", "--ecr", "1,3", "--out", "day"},
         Command::TotalSalesReport,
         ReportFileForm::Text,
         false},
        {{"report", "plu", "--ecr", "1,3", "--out", "day.csv", "--zero"},
         Command::PluSalesReport,
         ReportFileForm::Csv,
         true},
        {{"report", "departments", "--ecr", "1,3", "--out", "day.csv", "--format", "text"},
         Command::DepartmentsReport,
         ReportFileForm::Text,
         false},
        {{"report", "cashiers", "--ecr", "1,3", "--format=csv"},
         Command::CashiersReport,
         ReportFileForm::Csv,
         false},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseArguments(c.args);
        ASSERT_TRUE(parsed.request) << c.args[1] << ": " << parsed.error;
        const CliRequest& r = *parsed.request;
        EXPECT_EQ(r.kind, CliRequest::Kind::Report);
        EXPECT_EQ(r.command, c.command) << c.args[1];
        EXPECT_EQ(r.reportForm, c.form) << c.args[1];
        EXPECT_EQ(r.zero, c.zero) << c.args[1];
        for (int ecr = 1; ecr <= EcrCount; ++ecr)
            EXPECT_EQ(r.registers[ecr], ecr == 1 || ecr == 3) << ecr;
    }
}

TEST(ArgumentParser, StatusWaitsAsLongAsAsked) {
    // With no --wait, status waits the usual 30 seconds; --wait 0 is allowed, unlike read's
    // --timeout, whose range starts at 1.
    auto parsed = ParseArguments({"status"});
    ASSERT_TRUE(parsed.request);
    EXPECT_EQ(parsed.request->kind, CliRequest::Kind::Status);
    EXPECT_EQ(parsed.request->timeoutSeconds, 30);
    parsed = ParseArguments({"status", "--wait", "0"});
    ASSERT_TRUE(parsed.request) << parsed.error;
    EXPECT_EQ(parsed.request->timeoutSeconds, 0);
}

TEST(ArgumentParser, ServeTakesTheTableAndItsJournal) {
    auto parsed = ParseArguments({"serve", "--articles", "shop.dbf", "--journal=sales.log"});
    ASSERT_TRUE(parsed.request) << parsed.error;
    EXPECT_EQ(parsed.request->kind, CliRequest::Kind::Serve);
    EXPECT_EQ(parsed.request->articlesFile, "shop.dbf");
    EXPECT_EQ(parsed.request->journalFile, "sales.log");
    // Without --articles or --journal the names stay empty, and --data may still be given before
    // serve.
    parsed = ParseArguments({"--data", "/srv/shop", "serve"});
    ASSERT_TRUE(parsed.request) << parsed.error;
    EXPECT_EQ(parsed.request->articlesFile, "");
    EXPECT_EQ(parsed.request->journalFile, "");
}

TEST(ArgumentParser, EveryCommandTakesACaptureFile) {
    // --capture is shared by every command and is accepted before the command, after it, and in
    // either form.
    for (const Words& args :
         {Words{"--capture", "a.cap", "status"},
          Words{"read", "all", "--ecr", "1", "--capture=a.cap"},
          Words{"program", "plu", "--capture", "a.cap", "--ecr", "2", "--in", "x.dat"}}) {
        const auto parsed = ParseArguments(args);
        ASSERT_TRUE(parsed.request) << args.front() << ": " << parsed.error;
        EXPECT_EQ(parsed.request->captureFile, "a.cap");
    }
    // Without --capture the name is empty.
    EXPECT_EQ(ParseArguments({"status"}).request->captureFile, "");
}

TEST(ArgumentParser, HelpForTheProgramAndForEachCommand) {
    const struct {
        Words args;
        std::string topic;
    } cases[] = {{{"--help"}, ""},
                 {{"-h"}, ""},
                 {{"read", "--help"}, "read"},
                 {{"status", "-h"}, "status"},
                 {{"serve", "--help"}, "serve"},
                 {{"read", "all", "--ecr", "x", "--help"}, "read"}};
    for (const auto& c : cases) {
        const auto parsed = ParseArguments(c.args);
        ASSERT_TRUE(parsed.request) << c.args.front() << ": " << parsed.error;
        EXPECT_EQ(parsed.request->kind, CliRequest::Kind::Help);
        EXPECT_EQ(parsed.request->helpTopic, c.topic);
    }
}

TEST(ArgumentParser, VersionWhateverElseIsGiven) {
    // --version wins over everything: another command, a bad --ecr and even --help in the same
    // words.
    for (const Words& args : {Words{"--version"}, Words{"status", "--version"},
                              Words{"read", "all", "--ecr", "x", "--version", "--help"}}) {
        const auto parsed = ParseArguments(args);
        ASSERT_TRUE(parsed.request) << args.front() << ": " << parsed.error;
        EXPECT_EQ(parsed.request->kind, CliRequest::Kind::Version) << args.front();
    }
}

TEST(ArgumentParser, MistakesAreNamed) {
    const struct {
        Words args;
        std::string error;
    } cases[] = {
        {{}, "no command given"},
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"frobnicate", "--help"}, "unknown command \"frobnicate\""},
        {{"--colour"}, "unknown option --colour"},
        {{"read"}, "read needs a KIND"},
        {{"read", "all"}, "read needs --ecr"},
        {{"read", "everything", "--ecr", "1"}, "unknown KIND \"everything\""},
        {{"read", "all", "plu", "--ecr", "1"}, "unexpected \"plu\""},
        {{"read", "all", "--ecr", "9"}, "--ecr: \"9\" is not a register number 1 to 8"},
        {{"read", "all", "--ecr", "0"}, "--ecr: \"0\" is not a register number 1 to 8"},
        {{"read", "all", "--ecr", "one"}, "--ecr: \"one\" is not a register number 1 to 8"},
        {{"read", "all", "--ecr", "1,2"}, "--ecr: read takes one register"},
        {{"read", "all", "--ecr", "1,"}, "--ecr: \"\" is not a register number 1 to 8"},
        {{"read", "all", "--ecr", "1", "--ecr", "2"}, "--ecr given twice"},
        {{"read", "all", "--ecr"}, "--ecr needs a value"},
        {{"read", "all", "--ecr", "--out", "x"}, "--ecr needs a value"},
        {{"read", "all", "--ecr", "1", "--out="}, "--out needs a file"},
        {{"read", "all", "--ecr", "1", "--timeout", "0"},
         "--timeout: \"0\" is not a number of seconds 1 to 86400"},
        {{"read", "all", "--ecr", "1", "--timeout", "2.5"},
         "--timeout: \"2.5\" is not a number of seconds 1 to 86400"},
        {{"read", "all", "--ecr", "1", "--wait", "3"}, "--wait is not an option of read"},
        {{"read", "all", "--ecr", "1", "--yes=no"}, "--yes takes no value"},
        {{"--version=2"}, "--version takes no value"},
        {{"status", "--wait", "soon"}, "--wait: \"soon\" is not a number of seconds 0 to 86400"},
        {{"serve", "--articles="}, "--articles needs a file"},
        {{"serve", "--journal", ""}, "--journal needs a file"},
        {{"serve", "shop.dbf"}, "unexpected \"shop.dbf\""},
        {{"serve", "--ecr", "1"}, "--ecr is not an option of serve"},
        {{"status", "--articles", "a.dbf"}, "--articles is not an option of status"},
        {{"status", "--wait", "-1"}, "--wait: \"-1\" is not a number of seconds 0 to 86400"},
        {{"status", "--out", "x.dat"}, "--out is not an option of status"},
        {{"status", "now"}, "unexpected \"now\""},
        {{"--data=", "status"}, "--data needs a folder"},
        {{"--capture=", "status"}, "--capture needs a file"},
        {{"status", "--capture"}, "--capture needs a value"},
        {{"program", "all", "--ecr", "1"}, "program needs --in"},
        {{"program", "everything", "--ecr", "1", "--in", "x.dat"}, "unknown MODE \"everything\""},
        {{"program", "all", "--in", "x.dat"}, "program needs --ecr"},
        {{"program", "all", "--ecr", "1,1", "--in", "x.dat"}, "--ecr: register 1 named twice"},
        {{"program", "all", "--ecr", "1,9", "--in", "x.dat"},
         "--ecr: \"9\" is not a register number 1 to 8"},
        {{"program", "all", "--ecr", "1", "--in", "x.dat", "--password", "1234567890"},
         "--password: 1 to 9 characters (0 for none)"},
        {{"program", "all", "--ecr", "1", "--in", "x.dat", "--password="},
         "--password: 1 to 9 characters (0 for none)"},
        {{"program", "all", "--ecr", "1", "--in", "x.dat", "--service-code", "-5"},
         "--service-code: \"-5\" is not a whole number"},
        {{"program", "all", "--ecr", "1", "--in", "x.dat", "--service-code", "7a"},
         "--service-code: \"7a\" is not a whole number"},
        {{"program", "all", "--ecr", "1", "--in", "x.dat", "--service-code", "99999999999"},
         "--service-code: \"99999999999\" is not a whole number"},
        {{"program", "plu", "--ecr", "1", "--in", "x.dat", "--service-code", "5"},
         "--service-code is for header and all only"},
        {{"program", "all", "--ecr", "1", "--in", "x.dat", "--out", "y.dat"},
         "--out is not an option of program"},
        {{"report", "--ecr", "1"}, "report needs a KIND"},
        {{"report", "hourly", "--ecr", "1"}, "unknown KIND \"hourly\""},
        {{"report", "plu"}, "report needs --ecr"},
        {{"report", "plu", "--ecr", "1", "--zero"}, "--zero needs --out FILE"},
        {{"report", "plu", "--ecr", "1", "--zero", "--yes", "--format", "csv"},
         "--zero needs --out FILE"},
        {{"report", "plu", "--ecr", "1", "--format", "html"},
         "--format: \"html\" is not text, csv or pdf"},
        {{"report", "plu", "--ecr", "1", "--format", "pdf"},
         "PDF reports are made by the window (VemoMngr); vemo writes text or csv"},
        {{"report", "plu", "--ecr", "1", "--out", "day.PDF"},
         "PDF reports are made by the window (VemoMngr); vemo writes text or csv"},
        {{"report", "plu", "--ecr", "1", "--password", "1234567890"},
         "--password: 1 to 9 characters (0 for none)"},
        {{"report", "plu", "--ecr", "1", "--in", "x.dat"}, "--in is not an option of report"},
        {{"read", "plu", "--ecr", "1", "--zero"}, "--zero is not an option of read"},
    };
    for (const auto& c : cases) {
        // The words joined with blanks name the failing case in the output.
        std::string shown;
        for (const auto& word : c.args)
            shown += word + " ";
        const auto parsed = ParseArguments(c.args);
        // On a mistake no request is given, only the message.
        EXPECT_FALSE(parsed.request) << shown;
        EXPECT_EQ(parsed.error, c.error) << shown;
    }
}

TEST(DataFileName, AnExtensionIsAddedOnlyToTheFileName) {
    // The last part of the path has no extension, so .dat is added.
    EXPECT_EQ(DataFileName("/srv/shop"), "/srv/shop.dat");
    // "shop.v2" already has an extension and is kept as it is.
    EXPECT_EQ(DataFileName("/srv/shop.v2"), "/srv/shop.v2");
    // The dot in the folder name does not count; only the file name's own extension does.
    EXPECT_EQ(DataFileName("/srv/data.v2/shop"), "/srv/data.v2/shop.dat");
    // A relative name is made absolute against the current folder.
    EXPECT_EQ(DataFileName("day.dat"), (std::filesystem::current_path() / "day.dat").string());
}

} // namespace

namespace {

// The commands on the data folder's files take their own options: the
// shared parser hands them every word after the command but --data,
// --capture and --help.
TEST(ArgumentParser, FolderCommandsGetTheirWordsAsTyped) {
    // The words after audit are kept in the order typed, options with values and the plain word
    // alike, while --data is taken out and used for the request itself.
    const auto parsed = ParseArguments(
        {"--data", "/srv/shop", "audit", "--from", "2026-12-01", "--format=csv", "verify"});
    ASSERT_TRUE(parsed.request) << parsed.error;
    EXPECT_EQ(parsed.request->kind, CliRequest::Kind::Folder);
    EXPECT_EQ(parsed.request->folderCommand, "audit");
    EXPECT_EQ(parsed.request->dataDir, "/srv/shop");
    EXPECT_EQ(parsed.request->commandWords,
              (Words{"--from", "2026-12-01", "--format=csv", "verify"}));

    // --data placed after the command is still taken out of the words and used as the folder.
    const auto placed = ParseArguments({"backup", "--to", "/mnt/usb", "--data=/srv/shop"});
    ASSERT_TRUE(placed.request) << placed.error;
    EXPECT_EQ(placed.request->dataDir, "/srv/shop");
    EXPECT_EQ(placed.request->commandWords, (Words{"--to", "/mnt/usb"}));

    // --help is still read by the shared parser, so giving it a value is a mistake even here.
    EXPECT_FALSE(ParseArguments({"audit", "--help=yes"}).request) << "--help takes no value";

    // Help on a folder command names that command as the topic.
    const auto help = ParseArguments({"release", "--help"});
    ASSERT_TRUE(help.request);
    EXPECT_EQ(help.request->kind, CliRequest::Kind::Help);
    EXPECT_EQ(help.request->helpTopic, "release");
}

} // namespace
