/*
 * Builds one station's data folder for the web tests and serves the owner's pages from it on a
 * loopback port with a fixed clock. SetUp archives two closings, imports four journal bookings and
 * stores the web password, then calls Serve; TearDown calls Stop. Serve creates the WebApp and
 * WebServer, binds port 0 and runs the server on its own thread. Stop undoes this in reverse, so
 * tests can Stop and Serve again with other settings. LogIn and Get send each request through a
 * fresh client.
 */
#pragma once

#include "HistoryFixture.h"
#include "web/WebApp.h"
#include "web/WebPassword.h"
#include "web/WebServer.h"

#include <httplib.h>

#include <memory>
#include <thread>

// A station's data folder with a history of closings and bookings, a
// password, and the owner's pages served from it on a loopback port.
// The shop's clock stands at Thursday 2026-12-10 15:00.
class WebServerFixture : public HistoryFixture {
  public:
    static constexpr const char* Password = "correct horse";

    void SetUp() override {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        // The second closing lists register 2 only; the tests expect register 2 to have closings 1
        // and 2.
        Close(*store, Totals("2026-12-09 20:00", {1, 2}));
        Close(*store, Totals("2026-12-10 13:00", {2}));
        // One sale falls a week earlier. Today has two sales and a void on register 1 and one sale
        // on register 2, netting 6.66 - 3.33 + 1.50 = 4.83.
        folder.Write("articles.journal",
                     Booking("2026-12-03T09:10:00", "sale", 1, "700", "1", 333, 333) +
                         Booking("2026-12-10T09:00:00", "sale", 1, "700", "2", 333, 666) +
                         Booking("2026-12-10T09:30:00", "void", 1, "700", "1", 333, 333) +
                         Booking("2026-12-10T11:15:00", "sale", 2, "1001", "1", 150, 150));
        ASSERT_TRUE(std::holds_alternative<JournalImport>(store->ImportJournal(
            folder.File("articles.journal"),
            [](std::string_view code) { return code == "700" ? "COFFEE" : "MILK"; }, 2)));
        // The store is closed before the pages are served from the same folder.
        store.reset();
        // Store's result is expected to be false on success.
        ASSERT_FALSE(WebPassword::Store(folder.Dir(), Password));
        Serve(folder.Dir(), "");
    }

    void TearDown() override { Stop(); }

    void Serve(const std::string& dataFolder, const std::string& serverUrl,
               const std::string& tlsCert = {}, const std::string& tlsKey = {}) {
        WebSettings settings;
        settings.Tls = !tlsCert.empty();
        settings.ArticlesPath = articlesPath;
        settings.DataFolder = dataFolder;
        settings.ServerUrl = serverUrl;
        // The clock is pinned to 2026-12-10 15:00, so "today" in the pages does not depend on when
        // the test runs.
        settings.Now = [] { return LocalTime("2026-12-10 15:00"); };
        app = std::make_unique<WebApp>(settings);
        WebListen listen;
        // Port 0 lets the system pick a free port; Client reads the actual port from
        // server->Port().
        listen.Port = 0;
        listen.TlsCert = tlsCert;
        listen.TlsKey = tlsKey;
        server = std::make_unique<WebServer>(*app, listen);
        // Bind is checked before the thread starts, so a failed bind ends the test with no thread
        // to join.
        const auto problem = server->Bind();
        ASSERT_FALSE(problem) << *problem;
        serving = std::thread([this] { server->Run(); });
        // Waits until Run is serving, so requests sent right after Serve do not race the startup.
        server->WaitUntilRunning();
    }

    // Each step checks or resets its member, so Stop can run from a test and again from TearDown.
    // The server is stopped and its thread joined before the app it was built on is destroyed.
    void Stop() {
        if (server) server->Stop();
        if (serving.joinable()) serving.join();
        server.reset();
        app.reset();
    }

    std::unique_ptr<httplib::Client> Client() const {
        auto client = std::make_unique<httplib::Client>("127.0.0.1", server->Port());
        // The timeouts are in seconds and keep a hung server from blocking a test for good.
        client->set_connection_timeout(5);
        client->set_read_timeout(10);
        return client;
    }

    // Logs in; the session cookie ("vemo_session=...") or empty.
    std::string LogIn(const std::string& password = Password) const {
        auto result = Client()->Post("/login", httplib::Params{{"password", password}});
        // A successful login answers 303. The cookie is cut at the first ';', so only name=value
        // is sent back, without its attributes.
        if (!result || result->status != 303) return {};
        const std::string cookie = result->get_header_value("Set-Cookie");
        return cookie.substr(0, cookie.find(';'));
    }

    httplib::Result Get(const std::string& path, const std::string& cookie) const {
        httplib::Headers headers;
        // An empty cookie sends no Cookie header at all.
        if (!cookie.empty()) headers.emplace("Cookie", cookie);
        return Client()->Get(path.c_str(), headers);
    }

    static void Close(HistoryStore& store, const ArchivedReport& report) {
        ASSERT_TRUE(
            std::holds_alternative<std::vector<ClosingNumber>>(store.ArchiveClosing(report)));
    }

    // Builds one journal line for ImportJournal. price and amount are in whole cents, so 333 shows
    // as 3.33.
    static std::string Booking(const char* stamp, const char* kind, int ecr, const char* code,
                               const char* qty, int price, int amount) {
        return std::string(stamp) + " " + kind + " register=" + std::to_string(ecr) +
               " qty=" + qty + " price=" + std::to_string(price) +
               " amount=" + std::to_string(amount) + " record=1 code=" + code +
               " sold_qty=0 stock_qty=0 sold_amt=0\n";
    }

    // The article table the pages are told of; empty: none.
    std::string articlesPath;
    std::unique_ptr<WebApp> app;
    std::unique_ptr<WebServer> server;
    std::thread serving;
};
