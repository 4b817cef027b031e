// The chain's pages over a real PostgreSQL server: the one the environment
// names (PGHOST, PGPORT ...), as pg_virtualenv starts for the run; without
// one they are skipped.
#include "WebServerFixture.h"

#include "history/ServerHistory.h"

namespace {

class WebChainTest : public WebServerFixture {
  protected:
    void SetUp() override {
        auto admin = ServerHistory::Connect("postgresql://", ServerHistory::Create::No);
        const std::string* error = std::get_if<std::string>(&admin);
        if (error && error->find("did not take the connection") != std::string::npos)
            GTEST_SKIP() << "no PostgreSQL server: " << *error;
        // The base SetUp archives the fixture's history and serves it with no server URL.
        WebServerFixture::SetUp();
        // That first server is stopped so it can be served again against the chain database once
        // both histories are synced.
        Stop();
        // WITH (FORCE) drops the database even if a previous run left connections open. Both
        // statements must exit with status 0 before any sync.
        ASSERT_EQ(Psql("DROP DATABASE IF EXISTS vemo_web_chain WITH (FORCE)"), 0);
        // Building from template0 lets the database take UTF8 whatever encoding template1 has.
        ASSERT_EQ(Psql("CREATE DATABASE vemo_web_chain ENCODING 'UTF8' TEMPLATE template0"), 0);
        url = "postgresql:///vemo_web_chain";
        // The fixture's shop, and a second one that sold today only.
        Sync(folder.File("history.sqlite"), "shop-1");
        // The second shop has a single sale on register 3: qty 4 at 150 gives 600, which shows as
        // 6.00.
        second.Write("articles.journal",
                     Booking("2026-12-10T10:00:00", "sale", 3, "1001", "4", 150, 600));
        {
            // The store lives in its own block so it is destroyed before Sync opens the same file
            // again.
            auto opened = HistoryStore::Open(second.File("history.sqlite"),
                                             HistoryStore::Mode::Write, "shop-2");
            ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HistoryStore>>(opened));
            auto& store = *std::get<std::unique_ptr<HistoryStore>>(opened);
            ASSERT_TRUE(std::holds_alternative<JournalImport>(store.ImportJournal(
                second.File("articles.journal"), [](std::string_view) { return "MILK"; }, 2)));
        }
        // Both stations are synced before Serve, so the pages start out with both shops on the
        // server.
        Sync(second.File("history.sqlite"), "shop-2");
        Serve(folder.Dir(), url);
    }

    // Opens the history in write mode under the station name and pushes it to url, so url must be
    // set first. An int64_t result means success; otherwise the string is printed as the failure.
    void Sync(const std::string& path, const std::string& station) {
        auto opened = HistoryStore::Open(path, HistoryStore::Mode::Write, station);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HistoryStore>>(opened));
        auto sent = SyncToServer(*std::get<std::unique_ptr<HistoryStore>>(opened), url);
        ASSERT_TRUE(std::holds_alternative<int64_t>(sent)) << std::get<std::string>(sent);
    }

    // Runs psql on the postgres database through the shell and returns std::system's status, where
    // 0 means success. The SQL sits inside a double-quoted shell argument, so statements passed
    // here must contain no double quotes.
    static int Psql(const std::string& sql) {
        return std::system(("PGOPTIONS=\"-c client_min_messages=warning\" psql -q -v "
                            "ON_ERROR_STOP=1 -d postgres -c \"" +
                            sql + "\" >/dev/null")
                               .c_str());
    }

    TempFolder second;
    std::string url;
};

TEST_F(WebChainTest, ShopsSideBySideAndEachShopApart) {
    const std::string session = LogIn();
    ASSERT_FALSE(session.empty());
    auto chain = Get("/chain", session);
    ASSERT_EQ(chain->status, 200);
    // Today: shop-1 4.83, shop-2 6.00; yesterday's closings only shop-1's.
    EXPECT_NE(chain->body.find("<td>shop-1</td><td class=\"number\">4.83</td>"), std::string::npos)
        << chain->body;
    EXPECT_NE(chain->body.find("<td>shop-2</td><td class=\"number\">6.00</td>"), std::string::npos);
    // The chain total adds up the two shops: 4.83 + 6.00 = 10.83.
    EXPECT_NE(chain->body.find("<th>All shops</th><td class=\"number\">10.83</td>"),
              std::string::npos);

    auto today = Get("/today", session);
    ASSERT_EQ(today->status, 200);
    EXPECT_NE(today->body.find("<td>shop-2</td><td class=\"number\">6.00"), std::string::npos)
        << today->body;
    // station=shop-2 narrows today to that one shop, whose only sale, on register 3, gives 6.00.
    auto one = Get("/today?station=shop-2", session);
    ASSERT_EQ(one->status, 200);
    EXPECT_NE(one->body.find("Register 3</td><td class=\"number\">6.00"), std::string::npos)
        << one->body;

    // With a chain server, closings text needs a station, so leaving it out gives 400. shop-1 has
    // register 2's closing 2, but shop-2 has no closings, so asking it gives 404.
    EXPECT_EQ(Get("/closings/text?ecr=2&n=2", session)->status, 400);
    auto text = Get("/closings/text?ecr=2&n=2&station=shop-1", session);
    ASSERT_EQ(text->status, 200);
    EXPECT_NE(text->body.find("2026-12-10 13:00"), std::string::npos);
    EXPECT_EQ(Get("/closings/text?ecr=2&n=2&station=shop-2", session)->status, 404);
}

} // namespace
