// `vemo audit`: the log listed in its three forms and between two times, and
// its chain checked, as a script at the shop would run them.
#include "TempFolder.h"
#include "VemoProcess.h"
#include "audit/AuditTrail.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using Words = std::vector<std::string>;

// 2026-12-13 09:00:00 UTC.
constexpr std::time_t Start = 1797152400;

// SetUp writes four audit entries into a fresh folder and each test runs `vemo` against that
// folder. The trail's clock is the lambda, which reads `now` at each Record. Bumping `now` by 3600
// after each entry stamps them at Start, +1h, +2h and +3h, and the tests' time bounds fall exactly
// on those stamps.
class VemoAudit : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        AuditTrail trail(folder.Dir(), "window", [this] { return now; });
        // Details and ECR lists with commas and embedded quotes are chosen so the CSV listing has
        // to quote them and double the inner quotes.
        const struct {
            std::string_view action, ecr, details;
        } entries[] = {
            {AuditAction::LoadConfFile, "", "/srv/shop/shop.dat"},
            {AuditAction::ArticleEdit, "", "row 12 (8001234567890), PRICE: 150 -> 175"},
            {AuditAction::Zero, "1,3", "Total Sales, closing 41"},
            {AuditAction::SaveConfFile, "", "/srv/shop/new, \"final\".dat"},
        };
        for (const auto& entry : entries) {
            // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
            // on a half-written log.
            ASSERT_TRUE(trail.Record(entry.action, entry.ecr, entry.details));
            now += 3600;
        }
        // The fourth entry's hash as text, for `verify --newest`. std::get throws if NewestHash
        // held its other alternative.
        newest = std::get<std::string>(trail.Log().NewestHash());
    }
    VemoProcess::Outcome Vemo(Words args) const {
        // Every command gets this fixture's folder through --data, ahead of the test's own words.
        args.insert(args.begin(), {"--data", folder.Path()});
        return VemoProcess::Run(args, 20s);
    }

    TempFolder folder;
    std::time_t now = Start;
    std::string newest;
};

TEST_F(VemoAudit, ListsAsCsvBetweenTwoTimes) {
    // --from lands on the second entry's stamp (minutes only) and --to on the fourth's (with
    // seconds). All three appear, so both bounds are inclusive, while the first entry, an hour
    // earlier, is left out.
    const auto run = Vemo(
        {"audit", "--format", "csv", "--from", "2026-12-13T10:00", "--to", "2026-12-13T12:00:00"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string user = AuditTrail::CurrentUser();
    // Rows end in CRLF after a header. An empty ECR is an empty field, fields holding commas are
    // quoted, and the inner quotes of the last detail come out doubled.
    EXPECT_EQ(run.out, "time,user,program,action,ecr,details\r\n"
                       "2026-12-13T10:00:00+00:00," +
                           user +
                           ",window,article-edit,,\"row 12 (8001234567890), PRICE: 150 -> 175\"\r\n"
                           "2026-12-13T11:00:00+00:00," +
                           user +
                           ",window,zero,\"1,3\",\"Total Sales, closing 41\"\r\n"
                           "2026-12-13T12:00:00+00:00," +
                           user +
                           ",window,save-conf-file,,\"/srv/shop/new, \"\"final\"\".dat\"\r\n");
}

TEST_F(VemoAudit, ListsAsTextAndAsTheStoredJson) {
    // With no --from the listing starts at the beginning; --to half an hour after Start keeps only
    // the first entry.
    const auto text = Vemo({"audit", "--to", "2026-12-13T09:30"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    // Text form: fields separated by two spaces, user@host joined, and an empty ECR shown as "-".
    EXPECT_EQ(text.out, "2026-12-13T09:00:00+00:00  " + AuditTrail::CurrentUser() + "@" +
                            AuditTrail::HostName() +
                            "  window  load-conf-file  -  /srv/shop/shop.dat\n");

    const auto json = Vemo({"audit", "--format=json"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    // The JSON form is the log file itself, byte for byte.
    EXPECT_EQ(json.out, folder.Read("audit.log")) << "the stored lines, hashes as written";
}

TEST_F(VemoAudit, VerifyExitsZeroWhileTheChainHoldsAndOneNamingTheFirstBrokenEntry) {
    const auto holds = Vemo({"audit", "verify", "--newest", newest});
    EXPECT_EQ(holds.exitCode, 0) << holds.err;
    EXPECT_NE(holds.out.find("4 entries, the chain holds; newest " + newest), std::string::npos)
        << holds.out;

    std::string log = folder.Read("audit.log");
    // "150 -> 175" is ten characters and so is its replacement, so the file keeps its lines and
    // length and only the hashed content of entry 2 differs.
    log.replace(log.find("150 -> 175"), 10, "150 -> 105");
    folder.Write("audit.log", log);
    const auto changed = Vemo({"audit", "verify"});
    // Without --newest the edit is still found, because the chain itself no longer links.
    EXPECT_EQ(changed.exitCode, 1);
    EXPECT_NE(changed.err.find("entry 2 (line 2) does not follow"), std::string::npos)
        << changed.err;
}

TEST_F(VemoAudit, VerifyWithTheNewestHashFindsALogCutShort) {
    const std::string log = folder.Read("audit.log");
    // Starting the search at size()-2 steps over the final newline, so rfind finds the newline
    // that ends the third line; the substring keeps exactly three whole lines.
    folder.Write("audit.log", log.substr(0, log.rfind('\n', log.size() - 2) + 1));
    // Three intact entries still form a chain, so without the known newest hash the cut goes
    // unnoticed.
    EXPECT_EQ(Vemo({"audit", "verify"}).exitCode, 0);
    const auto cut = Vemo({"audit", "verify", "--newest", newest});
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_NE(cut.err.find("entry 4 (line 4) does not follow"), std::string::npos) << cut.err;
    EXPECT_NE(cut.err.find("cut short"), std::string::npos) << cut.err;
}

TEST_F(VemoAudit, BadArgumentsExitTwo) {
    // An unreadable time, an unknown format, --from given to verify, a malformed --newest and an
    // unknown subcommand each must exit 2 with the audit usage text.
    for (const Words& args :
         {Words{"audit", "--from", "yesterday"}, Words{"audit", "--format", "pdf"},
          Words{"audit", "verify", "--from", "2026-01-01"},
          Words{"audit", "verify", "--newest", "abc"}, Words{"audit", "list"}}) {
        const auto run = Vemo(args);
        // args.back() identifies which case failed.
        EXPECT_EQ(run.exitCode, 2) << args.back();
        EXPECT_NE(run.err.find("usage: vemo [--data DIR] audit"), std::string::npos) << run.err;
    }
}

} // namespace
