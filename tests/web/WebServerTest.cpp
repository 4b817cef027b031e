/*
 * Drives the fixture's served pages through an HTTP client. It covers refusal without a session,
 * login with its growing wait and audit entries, and page contents for the fixture's history. It
 * also covers refusal of bad input, a hundred requests at once, and what the pages report when the
 * history, article table, chain server or TLS certificate cannot be used. Several tests Stop the
 * fixture's server and Serve again with another folder or settings before logging in. AuditActions
 * reads the folder's audit log so login events can be counted.
 */
#include "WebServerFixture.h"

#include "audit/AuditLog.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

using WebServerTest = WebServerFixture;

// Every page, file and query of the server: none answers without a session.
const char* const GuardedUrls[] = {
    "/",
    "/today",
    "/today/mark",
    "/closings",
    "/closings?from=2026-12-01&to=2026-12-10",
    "/closings/text?ecr=1&n=1",
    "/closings/pdf?ecr=1&n=1",
    "/articles",
    "/station",
    "/chain",
    "/static/today.js",
    "/static/../web-password",
    "/web-password",
    "/history.sqlite",
    "/no/such/page",
};

// Returns the actions in log order. A log that cannot be read gives an empty list, so the counts
// come out as zero instead of the test stopping.
std::vector<std::string> AuditActions(const std::string& folder) {
    auto read = AuditLog(folder + AuditLog::FileName).Read();
    std::vector<std::string> actions;
    if (auto* entries = std::get_if<std::vector<AuditEntry>>(&read))
        for (const AuditEntry& entry : *entries)
            actions.push_back(entry.Action);
    return actions;
}

TEST_F(WebServerTest, EveryUrlIsRefusedWithoutASession) {
    for (const char* url : GuardedUrls) {
        // A made-up session id and an empty value must be treated like no cookie at all.
        for (const std::string cookie : {"", "vemo_session=0123", "vemo_session="}) {
            auto result = Get(url, cookie);
            ASSERT_TRUE(result) << url;
            EXPECT_EQ(result->status, 401) << url << " with " << cookie;
            EXPECT_EQ(result->body.find("233"), std::string::npos) << url;
        }
    }
    // Logout without a session is refused with 401, not redirected.
    auto posted = Client()->Post("/logout", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 401);
    // The login page and its style sheet alone answer.
    EXPECT_EQ(Get("/login", "")->status, 200);
    // The style sheet must carry the exact type with its charset, not just be reachable.
    auto style = Get("/static/style.css", "");
    EXPECT_EQ(style->status, 200);
    EXPECT_EQ(style->get_header_value("Content-Type"), "text/css; charset=utf-8");
}

TEST_F(WebServerTest, RightPasswordLogsInAndWrongOneIsRefusedLoggedAndMadeToWait) {
    // A wrong password gets 401 with no cookie and starts the wait before the next try.
    auto wrong = Client()->Post("/login", httplib::Params{{"password", "guess"}});
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);
    EXPECT_FALSE(wrong->has_header("Set-Cookie"));
    EXPECT_NE(wrong->body.find("Wrong password"), std::string::npos);
    // Right away even the right one waits.
    auto waiting = Client()->Post("/login", httplib::Params{{"password", Password}});
    ASSERT_TRUE(waiting);
    // While the wait runs, the right password also gets 429 and no cookie.
    EXPECT_EQ(waiting->status, 429);
    EXPECT_FALSE(waiting->has_header("Set-Cookie"));

    // Calling Succeeded on the app's sessions clears the wait, so the test does not have to sleep
    // through it.
    app->Sessions().Succeeded(); // the wait over
    auto right = Client()->Post("/login", httplib::Params{{"password", Password}});
    ASSERT_TRUE(right);
    EXPECT_EQ(right->status, 303);
    const std::string cookie = right->get_header_value("Set-Cookie");
    // Over plain HTTP the cookie must still be HttpOnly and SameSite=Strict.
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos) << cookie;
    // Not over TLS: a Secure cookie would never come back.
    EXPECT_EQ(cookie.find("Secure"), std::string::npos) << cookie;
    const std::string session = cookie.substr(0, cookie.find(';'));
    EXPECT_EQ(Get("/today", session)->status, 200);

    // The wrong login and the right one leave one entry each; the 429 attempt adds to neither
    // count.
    const auto actions = AuditActions(folder.Dir());
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "web-login-failed"), 1);
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "web-login"), 1);

    // Logged out, the session is over.
    httplib::Headers headers{{"Cookie", session}};
    // Logout is a POST carrying the session cookie and answers 303; the same cookie then gets 401.
    auto out = Client()->Post("/logout", headers, "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 303);
    EXPECT_EQ(Get("/today", session)->status, 401);
}

TEST_F(WebServerTest, WaitGrowsWithEachWrongPasswordInARow) {
    // A standalone WebSessions with one fixed start time, so each wait is measured without the
    // clock moving.
    WebSessions sessions;
    const auto start = WebSessions::Clock::now();
    std::vector<long> waits;
    for (int i = 0; i < 12; ++i) {
        sessions.Failed(start);
        // After each failure the wait is read at the same instant: 1, then 2, then 16 after the
        // fifth failure, until LongestWait caps it.
        waits.push_back(static_cast<long>(sessions.Wait(start).count()));
    }
    EXPECT_EQ(waits[0], 1);
    EXPECT_EQ(waits[1], 2);
    EXPECT_EQ(waits[4], 16);
    EXPECT_EQ(waits.back(), WebSessions::LongestWait.count());
    // At start + LongestWait no wait is left.
    EXPECT_EQ(sessions.Wait(start + WebSessions::LongestWait).count(), 0);
    // After Succeeded, one failure starts again at 1, so the run of failures is reset.
    sessions.Succeeded();
    sessions.Failed(start);
    EXPECT_EQ(sessions.Wait(start).count(), 1);
}

TEST_F(WebServerTest, PagesShowWhatTheHistoryHolds) {
    const std::string session = LogIn();
    ASSERT_FALSE(session.empty());
    // Today: 6.66 - 3.33 on register 1 and 1.50 on register 2; last
    // Thursday's 3.33 at 9.
    auto today = Get("/today", session);
    ASSERT_EQ(today->status, 200);
    EXPECT_NE(today->body.find(">4.83</p>"), std::string::npos) << today->body;
    EXPECT_NE(today->body.find("Register 2</td><td class=\"number\">1.50"), std::string::npos);
    EXPECT_NE(today->body.find("<td>09:00</td><td class=\"number\">3.33</td><td "
                               "class=\"number\">3.33</td>"),
              std::string::npos)
        << today->body;
    // The page loads its script from /static; this matches the policy check further down.
    EXPECT_NE(today->body.find("<script src=\"/static/today.js\""), std::string::npos);
    // This mark string is compared again at the end of the bad-parameter test to show the history
    // did not change.
    EXPECT_EQ(Get("/today/mark", session)->body, "2026-12-10 2.000/4.83");

    auto closings = Get("/closings", session);
    ASSERT_EQ(closings->status, 200);
    EXPECT_NE(closings->body.find("<h2>Register 1</h2>"), std::string::npos);
    // Register 2 closed twice: numbers 1 and 2.
    EXPECT_NE(closings->body.find("/closings/text?ecr=2&amp;n=2"), std::string::npos);
    // The link above escapes & as &amp; in the HTML; the request itself uses a plain &.
    auto text = Get("/closings/text?ecr=2&n=2", session);
    ASSERT_EQ(text->status, 200);
    EXPECT_NE(text->body.find("T O T A L S   S A L E S   2026-12-10 13:00"), std::string::npos);
    auto pdf = Get("/closings/pdf?ecr=2&n=2", session);
    ASSERT_EQ(pdf->status, 200);
    EXPECT_EQ(pdf->get_header_value("Content-Type"), "application/pdf");
    // rfind from position 0 checks that the body starts with the PDF header.
    EXPECT_EQ(pdf->body.rfind("%PDF-1.4", 0), 0u);
    // The parameters are valid but register 2 has no closing 3, so the answer is 404 rather than
    // 400.
    EXPECT_EQ(Get("/closings/text?ecr=2&n=3", session)->status, 404);

    // With top=1 only one article is listed. COFFEE leads MILK in both quantity and amount over
    // the range: net 2 at 6.66 against 1 at 1.50.
    auto articles = Get("/articles?from=2026-12-01&to=2026-12-10&top=1", session);
    ASSERT_EQ(articles->status, 200);
    EXPECT_NE(articles->body.find("<td>COFFEE</td>"), std::string::npos) << articles->body;
    EXPECT_EQ(articles->body.find("<td>MILK</td>"), std::string::npos);

    auto station = Get("/station", session);
    ASSERT_EQ(station->status, 200);
    // The station page shows the latest booking, the 11:15 sale on register 2.
    EXPECT_NE(station->body.find("2026-12-10 11:15, register 2"), std::string::npos)
        << station->body;
    EXPECT_NE(station->body.find("the chain holds"), std::string::npos);
    // Each page's policy admits scripts only from the server itself. The pages carry no inline
    // script or style attribute that such a policy would block.
    for (const char* url : {"/today", "/station", "/closings"}) {
        auto page = Get(url, session);
        const std::string policy = page->get_header_value("Content-Security-Policy");
        EXPECT_NE(policy.find("script-src 'self'"), std::string::npos);
        EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos);
        EXPECT_EQ(page->body.find("<script>"), std::string::npos) << url;
        EXPECT_EQ(page->body.find(" style=\""), std::string::npos) << url;
    }
}

// What a person or a script may send: each refused with a clear status and
// an error page, and the server answering as before.
TEST_F(WebServerTest, BadParametersPathsAndSizesAreRefusedCleanly) {
    const std::string session = LogIn();
    ASSERT_FALSE(session.empty());
    // 5000 characters in one parameter is refused by the app with 400; the 10000-character URL
    // below is refused earlier by the library with 414.
    const std::string longValue(5000, 'a');
    const struct {
        std::string Url;
        int Status;
    } cases[] = {
        {"/static/../web-password", 404},
        {"/static/%2e%2e/web-password", 404},
        {"/static/..%2fweb-password", 404},
        {"/../../etc/passwd", 404},
        {"/closings?from=2026-13-45", 400},
        {"/closings?from=2026-12-10&to=2026-12-01", 400},
        {"/closings?from=1999-01-01&to=2026-12-01", 400},
        {"/closings?ecr=9", 400},
        {"/closings?ecr=0", 400},
        {"/closings?ecr=-1", 400},
        {"/closings?ecr=1%3BDROP%20TABLE%20closing", 400},
        {"/closings?from=2026-12-01'%20OR%20'1'='1", 400},
        {"/articles?top=1%20OR%201%3D1", 400},
        {"/articles?top=100000", 400},
        {"/closings/text?ecr=1&n=abc", 400},
        {"/closings/text?ecr=1", 400},
        {"/closings/pdf?ecr=1&n=99999999999999999999", 400},
        {"/today?station=shop-1", 400},
        {"/today?x=1", 400},
        {"/closings?from=2026-12-01&from=2026-12-02", 400},
        {"/closings?from=" + longValue, 400},
    };
    // Every refusal must also come as an HTML page. /today?station=shop-1 is among the cases
    // because this fixture serves no server URL, unlike the chain test where it is accepted.
    for (const auto& [url, status] : cases) {
        auto result = Get(url, session);
        ASSERT_TRUE(result) << url;
        EXPECT_EQ(result->status, status) << url;
        EXPECT_NE(result->get_header_value("Content-Type").find("text/html"), std::string::npos)
            << url;
    }
    // Too long a request line, a header, a body: the library's own refusals.
    auto longUrl = Get("/today?station=" + std::string(10000, 'x'), session);
    ASSERT_TRUE(longUrl);
    EXPECT_EQ(longUrl->status, 414);
    httplib::Headers big{{"Cookie", session}, {"X-Filler", std::string(10000, 'y')}};
    auto longHeader = Client()->Get("/today", big);
    ASSERT_TRUE(longHeader);
    // For an oversized header only a 4xx range is required, not one exact code.
    EXPECT_GE(longHeader->status, 400);
    EXPECT_LT(longHeader->status, 500);
    // The 64 KiB body goes to /login, which needs no session, so the size limit is reached before
    // any login check.
    auto bigBody =
        Client()->Post("/login", std::string(64 * 1024, 'p'), "application/x-www-form-urlencoded");
    // The server may close before the whole body is sent: no answer is refused too.
    if (bigBody) {
        EXPECT_EQ(bigBody->status, 413);
    }
    // A writing method on a page gets 405.
    auto writing =
        Client()->Put("/today", httplib::Headers{{"Cookie", session}}, "x", "text/plain");
    ASSERT_TRUE(writing);
    EXPECT_EQ(writing->status, 405);
    // Still there, and the history as it was.
    auto today = Get("/today", session);
    ASSERT_TRUE(today);
    EXPECT_EQ(today->status, 200);
    // The same mark as before shows that none of the refused requests changed today's figures.
    EXPECT_EQ(Get("/today/mark", session)->body, "2026-12-10 2.000/4.83");
}

TEST_F(WebServerTest, HundredClientsAtOnceAreAllAnswered) {
    const std::string session = LogIn();
    ASSERT_FALSE(session.empty());
    constexpr int Clients = 100;
    std::vector<std::thread> clients;
    std::vector<int> statuses(Clients, 0);
    std::atomic<int> started{0};
    for (int i = 0; i < Clients; ++i)
        clients.emplace_back([&, i] {
            ++started;
            while (started < Clients)
                std::this_thread::yield();
            auto result = Get(i % 2 ? "/today" : "/closings", session);
            // -1 marks a request with no answer; the check below needs all 100 to be 200.
            statuses[static_cast<std::size_t>(i)] = result ? result->status : -1;
        });
    for (auto& client : clients)
        client.join();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), Clients);
}

TEST_F(WebServerTest, UnreadableHistoryShowsOnTheStationPage) {
    Stop();
    TempFolder broken;
    // 8192 'x' bytes are not a readable history. The password is stored in the new folder because
    // login reads it from there.
    broken.Write("history.sqlite", std::string(8192, 'x'));
    ASSERT_FALSE(WebPassword::Store(broken.Dir(), Password));
    Serve(broken.Dir(), "");
    const std::string session = LogIn();
    ASSERT_FALSE(session.empty());
    auto station = Get("/station", session);
    ASSERT_EQ(station->status, 200);
    EXPECT_NE(station->body.find("the sales history cannot be read"), std::string::npos)
        << station->body;
    auto today = Get("/today", session);
    // The station page still answers 200 and names the problem, while today's figures answer 503.
    EXPECT_EQ(today->status, 503);
    EXPECT_NE(today->body.find("cannot be read"), std::string::npos);
}

TEST_F(WebServerTest, SalesAStoppedStationKeptShowOnTheStationPage) {
    Stop();
    // shop.dbf is never written, only its .pending file, so the article table cannot be read while
    // the kept sales are still reported.
    articlesPath = folder.File("shop.dbf");
    folder.Write("shop.dbf.pending", "2026-12-10T14:00:00 sale register=1 qty=1\n");
    Serve(folder.Dir(), "");
    const std::string session = LogIn();
    auto station = Get("/station", session);
    ASSERT_EQ(station->status, 200);
    EXPECT_NE(station->body.find("kept in " + folder.File("shop.dbf.pending")), std::string::npos)
        << station->body;
    // The table that cannot be read is said on the articles' page.
    auto articles = Get("/articles", session);
    ASSERT_EQ(articles->status, 200);
    EXPECT_NE(articles->body.find("The article table cannot be read"), std::string::npos);
}

TEST_F(WebServerTest, ServerThatIsDownSaysSo) {
    Stop();
    // A port nothing listens on.
    Serve(folder.Dir(), "postgresql://vemo@127.0.0.1:1/vemo?connect_timeout=2");
    // connect_timeout=2 bounds each failed connection attempt to two seconds, keeping these
    // requests short.
    const std::string session = LogIn();
    ASSERT_FALSE(session.empty());
    for (const char* url : {"/today", "/chain", "/closings"}) {
        auto page = Get(url, session);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 503) << url;
        // &#39; is the apostrophe as escaped in the HTML.
        EXPECT_NE(page->body.find("the chain&#39;s server cannot be reached"), std::string::npos)
            << page->body;
    }
    auto station = Get("/station", session);
    // Unlike the data pages, the station page answers 200 while saying the server cannot be
    // reached.
    EXPECT_EQ(station->status, 200);
    EXPECT_NE(station->body.find("cannot be reached"), std::string::npos);
}

TEST_F(WebServerTest, OverTlsTheCookieIsSecure) {
    Stop();
    // The certificate is self-signed and valid for one day; -nodes leaves the key without a
    // passphrase, so Serve can load it.
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
        "-keyout " +
        folder.File("key.pem") + " -out " + folder.File("cert.pem") + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    Serve(folder.Dir(), "", folder.File("cert.pem"), folder.File("key.pem"));
    httplib::SSLClient client("127.0.0.1", server->Port());
    // Verification is off because the certificate is self-signed.
    client.enable_server_certificate_verification(false);
    auto login = client.Post("/login", httplib::Params{{"password", Password}});
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 303);
    const std::string cookie = login->get_header_value("Set-Cookie");
    // Over TLS the cookie gains Secure and the answer carries Strict-Transport-Security.
    EXPECT_NE(cookie.find("; Secure"), std::string::npos) << cookie;
    EXPECT_TRUE(login->has_header("Strict-Transport-Security"));
    auto today = client.Get("/today", {{"Cookie", cookie.substr(0, cookie.find(';'))}});
    ASSERT_TRUE(today);
    EXPECT_EQ(today->status, 200);
    // Plain HTTP on the TLS port gets nothing.
    EXPECT_FALSE(Get("/login", ""));
}

TEST_F(WebServerTest, CertificateThatCannotBeReadIsSaid) {
    // A second WebServer on the fixture's app, pointed at certificate files that do not exist.
    // Bind must report the problem, naming the certificate path; the server is never run, so there
    // is no thread to stop.
    WebListen listen;
    listen.Port = 0;
    listen.TlsCert = folder.File("none.pem");
    listen.TlsKey = folder.File("none.key");
    WebServer tls(*app, listen);
    const auto problem = tls.Bind();
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("none.pem"), std::string::npos);
}

} // namespace
