#include "cli/ArgumentParser.h"
#include "cli/DataFileName.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Words = std::vector<std::string>;

TEST(ArgumentParser, ReadTakesKindRegisterFileAndTimeout) {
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
    EXPECT_FALSE(r.yes);
}

TEST(ArgumentParser, EveryKindHasItsGetDataCode) {
    const std::pair<const char*, CommandCode> kinds[] = {
        {"all", 7007},      {"plu", 7002},         {"departments", 7003}, {"cashiers", 7004},
        {"messages", 7005}, {"vat-options", 7006}, {"currencies", 7008},
    };
    for (const auto& [kind, code] : kinds) {
        const auto parsed = ParseArguments({"read", kind, "--ecr", "1"});
        ASSERT_TRUE(parsed.request) << kind << ": " << parsed.error;
        EXPECT_EQ(parsed.request->command, code) << kind;
        EXPECT_EQ(parsed.request->timeoutSeconds, 30) << kind;
    }
}

TEST(ArgumentParser, StatusWaitsAsLongAsAsked) {
    auto parsed = ParseArguments({"status"});
    ASSERT_TRUE(parsed.request);
    EXPECT_EQ(parsed.request->kind, CliRequest::Kind::Status);
    EXPECT_EQ(parsed.request->timeoutSeconds, 30);
    parsed = ParseArguments({"status", "--wait", "0"});
    ASSERT_TRUE(parsed.request) << parsed.error;
    EXPECT_EQ(parsed.request->timeoutSeconds, 0);
}

TEST(ArgumentParser, HelpForTheProgramAndForEachCommand) {
    const struct {
        Words args;
        std::string topic;
    } cases[] = {{{"--help"}, ""},
                 {{"-h"}, ""},
                 {{"read", "--help"}, "read"},
                 {{"status", "-h"}, "status"},
                 {{"read", "all", "--ecr", "x", "--help"}, "read"}};
    for (const auto& c : cases) {
        const auto parsed = ParseArguments(c.args);
        ASSERT_TRUE(parsed.request) << c.args.front() << ": " << parsed.error;
        EXPECT_EQ(parsed.request->kind, CliRequest::Kind::Help);
        EXPECT_EQ(parsed.request->helpTopic, c.topic);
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
        {{"status", "--wait", "soon"}, "--wait: \"soon\" is not a number of seconds 0 to 86400"},
        {{"status", "--wait", "-1"}, "--wait: \"-1\" is not a number of seconds 0 to 86400"},
        {{"status", "--out", "x.dat"}, "--out is not an option of status"},
        {{"status", "now"}, "unexpected \"now\""},
        {{"--data=", "status"}, "--data needs a folder"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& word : c.args)
            shown += word + " ";
        const auto parsed = ParseArguments(c.args);
        EXPECT_FALSE(parsed.request) << shown;
        EXPECT_EQ(parsed.error, c.error) << shown;
    }
}

TEST(DataFileName, AnExtensionIsAddedOnlyToTheFileName) {
    EXPECT_EQ(DataFileName("/srv/shop"), "/srv/shop.dat");
    EXPECT_EQ(DataFileName("/srv/shop.v2"), "/srv/shop.v2");
    EXPECT_EQ(DataFileName("/srv/data.v2/shop"), "/srv/data.v2/shop.dat");
    EXPECT_EQ(DataFileName("day.dat"), (std::filesystem::current_path() / "day.dat").string());
}

} // namespace
