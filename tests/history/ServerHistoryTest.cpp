// The history on a chain's PostgreSQL server. These run against a real
// server: the one the environment names (PGHOST, PGPORT, PGUSER ...), as
// pg_virtualenv starts for the test run; without one they are skipped.
#include "history/ServerHistory.h"
#include "HistoryFixture.h"
#include "VemoProcess.h"
#include "audit/AuditTrail.h"
#include "history/HistoryQuery.h"
#include "history/HistorySchema.h"
#include "history/HistoryText.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Rows = std::vector<std::vector<std::optional<std::string>>>;

class ServerFixture : public HistoryFixture {
  protected:
    void SetUp() override {
        auto admin = ServerHistory::Connect("postgresql://", ServerHistory::Create::No);
        const std::string* error = std::get_if<std::string>(&admin);
        if (error && error->find("did not take the connection") != std::string::npos)
            GTEST_SKIP() << "no PostgreSQL server: " << *error;
        // A database of its own per test, made through a plain connection
        // (the history check of Connect fails on a server without history).
        database =
            "vemo_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
        for (char& c : database)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ASSERT_EQ(Psql("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)"), 0);
        ASSERT_EQ(Psql("CREATE DATABASE " + database + " ENCODING 'UTF8' TEMPLATE template0"), 0);
        url = "postgresql:///" + database;
    }

    // The statements go to psql's input, not through the shell, which would
    // take a function body's $$ for its own.
    static int Psql(const std::string& sql, const std::string& db = "postgres") {
        FILE* psql = popen(("PGOPTIONS=\"-c client_min_messages=warning\" psql -q -v "
                            "ON_ERROR_STOP=1 -d " +
                            db + " -f - >/dev/null")
                               .c_str(),
                           "w");
        if (!psql) return -1;
        std::fwrite(sql.data(), 1, sql.size(), psql);
        std::fputs(";\n", psql);
        return pclose(psql);
    }

    std::unique_ptr<ServerHistory> Server() {
        auto server = ServerHistory::Connect(url, ServerHistory::Create::IfEmpty);
        if (auto* error = std::get_if<std::string>(&server)) {
            ADD_FAILURE() << *error;
            return nullptr;
        }
        return std::move(std::get<std::unique_ptr<ServerHistory>>(server));
    }

    // A few days of a shop: closings of every kind and a journal.
    void Fill(HistoryStore& store, int journalLines = 400) {
        // Over the turn of the month too, so that the station sums a month.
        for (int day = 0; day <= 3; ++day) {
            const std::string stamp =
                day == 0 ? "2026-11-30 20:00" : "2026-12-0" + std::to_string(day) + " 20:00";
            ArchivedReport totals = Totals(stamp, {1, 2, 3});
            totals.Text = "T\tab\\slash\r\nCAF\xC8 " + stamp + "\r\n";
            ASSERT_TRUE(
                std::holds_alternative<std::vector<ClosingNumber>>(store.ArchiveClosing(totals)));
            ArchivedReport plu;
            plu.Kind = ReportKind::Plu;
            plu.Time = LocalTime(stamp);
            plu.Text = "plu\r\n";
            for (int ecr : {1, 2}) {
                EcrFigures figures;
                figures.Ecr = ecr;
                for (int p = 1; p <= 30; ++p)
                    figures.Plus.push_back({p, "80" + std::to_string(p),
                                            "N\xC8W\t" + std::to_string(p), 1, 0.5 * p,
                                            75.0 * p * day});
                figures.Departments.push_back({1, "DEPT", 4, 120});
                figures.Cashiers.push_back({1, "ANNA", 100, 0, 100, 5, 5, 90});
                plu.Registers.push_back(figures);
            }
            ASSERT_TRUE(
                std::holds_alternative<std::vector<ClosingNumber>>(store.ArchiveClosing(plu)));
        }
        // Over the turn of the month, so that the station sums a month.
        static const char* const Days[] = {"2026-11-28", "2026-11-29", "2026-11-30",
                                           "2026-12-01", "2026-12-02", "2026-12-03"};
        std::string journal;
        for (int i = 0; i < journalLines; ++i)
            journal +=
                std::string(Days[i % 6]) + "T1" + std::to_string(i % 10) + ":00:00+01:00 " +
                (i % 7 == 0 ? "void" : "sale") + " register=" + std::to_string(1 + i % 8) +
                " qty=1.5 price=" + std::to_string(100 + i) + " amount=" + std::to_string(150 + i) +
                " record=1 code=" + std::to_string(i % 50) + " sold_qty=0 stock_qty=0 sold_amt=0\n";
        folder.Write("articles.journal", journal);
        ASSERT_TRUE(std::holds_alternative<JournalImport>(store.ImportJournal(
            folder.File("articles.journal"),
            // Names from a DOS table of code page 866: text Windows-1252
            // has no place for reaches the server and comes back alike.
            [](std::string_view code) {
                return "A" + std::string(code) + Utf8FromCodePage(" \x86\x80", "IBM866");
            },
            2)));
    }

    static Rows LocalRows(HistoryStore& store, const std::string& table) {
        Rows rows;
        store.EachRow(table, 0, [&](const auto& row) {
            rows.push_back(row);
            return true;
        });
        return rows;
    }

    // The server's number of the station of identity $1.
    static constexpr const char* StationKey = "(SELECT station FROM station WHERE identity = $1)";

    static Rows ServerRows(ServerHistory& server, const HistorySchema::Table& table,
                           const std::string& station) {
        // The columns the server works out as it does for its questions:
        // each the same as the station's.
        std::string columns = "seq";
        for (const auto& column : table.Columns)
            columns += ", " + HistorySchema::ServerColumnSql(table.Name, column.Name, "");
        auto rows = server.Run("SELECT " + columns + " FROM " + table.Name +
                                   " WHERE station = " + StationKey + " ORDER BY seq",
                               {station});
        if (auto* error = std::get_if<std::string>(&rows)) {
            ADD_FAILURE() << *error;
            return {};
        }
        return std::get<ResultRows>(rows);
    }

    // The server's record of its bookings' days is theirs, however a sync
    // ended.
    static void ExpectDaysRecorded(ServerHistory& server) {
        auto days = server.Run(
            "SELECT count(*) FROM (SELECT station, day, min(seq) AS first, max(seq) AS last FROM "
            "booking GROUP BY station, day) b FULL JOIN booking_day d USING (station, day) WHERE "
            "b.first IS DISTINCT FROM d.first OR b.last IS DISTINCT FROM d.last",
            {});
        ASSERT_TRUE(std::holds_alternative<ResultRows>(days)) << std::get<std::string>(days);
        EXPECT_EQ(std::get<ResultRows>(days)[0][0], "0");
    }

    // Every table of the station, row for row, on both sides.
    void ExpectSame(HistoryStore& store, ServerHistory& server) {
        ExpectDaysRecorded(server);
        std::vector<HistorySchema::Table> tables = HistorySchema::Tables();
        for (const auto& sums : HistorySchema::StationSumTables())
            tables.push_back(sums);
        for (const auto& table : tables) {
            const Rows local = LocalRows(store, table.Name);
            EXPECT_EQ(ServerRows(server, table, store.StationId()), local) << table.Name;
        }
    }

    std::string database;
    std::string url;
};

TEST_F(ServerFixture, ASyncSendsWhatTheServerLacksOnce) {
    auto store = OpenStore("north");
    ASSERT_TRUE(store);
    Fill(*store);
    auto server = Server();
    ASSERT_TRUE(server);
    auto sent = server->Upload(*store);
    ASSERT_TRUE(std::holds_alternative<int64_t>(sent)) << std::get<std::string>(sent);
    EXPECT_GT(std::get<int64_t>(sent), 400);
    ExpectSame(*store, *server);
    EXPECT_EQ(std::get<int64_t>(server->Upload(*store)), 0);

    // What the station adds later goes by the next sync, alone.
    ASSERT_TRUE(std::holds_alternative<std::vector<ClosingNumber>>(
        store->ArchiveClosing(Totals("2026-12-04 20:00", {2}))));
    EXPECT_EQ(std::get<int64_t>(server->Upload(*store)), 1 + 1 + 1 + 24 + 1 + 1);
    ExpectSame(*store, *server);
}

TEST_F(ServerFixture, ASyncKilledAnywhereIsCompletedByTheNext) {
    auto store = OpenStore("north");
    ASSERT_TRUE(store);
    Fill(*store, 30000);
    store.reset();
    ASSERT_TRUE(Server());
    std::mt19937 random(4242);
    for (int round = 0; round < 8; ++round) {
        const int cutAt = std::uniform_int_distribution<int>(1, 32000)(random);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto opened = HistoryStore::Open(Path(), HistoryStore::Mode::Read);
            auto server = ServerHistory::Connect(url);
            if (!std::holds_alternative<std::unique_ptr<HistoryStore>>(opened) ||
                !std::holds_alternative<std::unique_ptr<ServerHistory>>(server))
                ::_exit(3);
            // Half the rounds die at a row of the upload, the others when the
            // clock says, wherever the upload is then.
            std::get<std::unique_ptr<ServerHistory>>(server)->Upload(
                *std::get<std::unique_ptr<HistoryStore>>(opened), [&](int64_t sent) {
                    if (round % 2 == 0 && sent == cutAt) ::kill(::getpid(), SIGKILL);
                });
            ::_exit(0);
        }
        if (round % 2 == 1)
            ::usleep(
                static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 400000)(random)));
        if (round % 2 == 1) ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    }
    store = OpenStore("north");
    auto server = Server();
    ASSERT_TRUE(server);
    ASSERT_TRUE(std::holds_alternative<int64_t>(server->Upload(*store)));
    ExpectSame(*store, *server);
    EXPECT_EQ(std::get<int64_t>(server->Upload(*store)), 0);
}

// A sync commits in batches: cut short (the program killed, or its session
// ended by the server) it leaves the server every batch it committed, whole,
// and no sums or marks without each other; the next sync sends the rest
// and nothing twice.
TEST_F(ServerFixture, ASyncCutShortKeepsWholeBatchesAndTheNextSendsTheRest) {
    constexpr int64_t Batch = 200;
    // The sums of the bookings and of the PLUs by month and their marks
    // commit together, last; every other row goes by the batch.
    const std::set<std::string> together = {"article_day", "article_month", "plu_month",
                                            "sum_mark"};
    enum class Cut { Kill, EndSession };
    struct Case {
        const char* what;
        Cut how;
        // Where, given the rows that go by the batch and all rows.
        std::function<int64_t(int64_t batched, int64_t all)> at;
    };
    const Case cases[] = {
        {"killed at a batch's first row", Cut::Kill,
         [](int64_t, int64_t) { return 3 * Batch + 1; }},
        {"killed at a batch's last row", Cut::Kill, [](int64_t, int64_t) { return 4 * Batch; }},
        {"killed among the sums", Cut::Kill,
         [](int64_t batched, int64_t) { return batched + Batch + 7; }},
        {"killed at the last row", Cut::Kill, [](int64_t, int64_t all) { return all; }},
        {"killed at the first row", Cut::Kill, [](int64_t, int64_t) { return 1; }},
        {"its session ended mid-batch", Cut::EndSession,
         [](int64_t, int64_t) { return 2 * Batch + 123; }},
        {"its session ended among the sums", Cut::EndSession,
         [](int64_t batched, int64_t) { return batched + 1; }},
    };
    auto admin = Server();
    ASSERT_TRUE(admin);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder station;
        const std::string path = station.File("history.sqlite");
        std::map<std::string, Rows> local;
        int64_t all = 0, batched = 0;
        std::string id;
        {
            auto opened = HistoryStore::Open(path, HistoryStore::Mode::Write, "cut");
            ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HistoryStore>>(opened));
            auto& store = *std::get<std::unique_ptr<HistoryStore>>(opened);
            Fill(store, 3000);
            id = store.StationId();
            for (const auto* tables :
                 {&HistorySchema::Tables(), &HistorySchema::StationSumTables()})
                for (const auto& table : *tables) {
                    local[table.Name] = LocalRows(store, table.Name);
                    const auto rows = static_cast<int64_t>(local[table.Name].size());
                    all += rows;
                    if (together.count(table.Name) == 0) batched += rows;
                }
        }
        ASSERT_GT(batched, 6 * Batch);
        ASSERT_GT(all - batched, Batch + 7);
        const int64_t cut = c.at(batched, all);
        const auto cutShort = [&](ServerHistory& server, HistoryStore& store,
                                  const std::function<void()>& stop) {
            server.SetBatchRows(Batch);
            server.SetLanes(1);
            return server.Upload(store, [&](int64_t sent) {
                if (sent == cut) stop();
            });
        };
        if (c.how == Cut::Kill) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                auto opened = HistoryStore::Open(path, HistoryStore::Mode::Read);
                auto server = ServerHistory::Connect(url);
                if (!std::holds_alternative<std::unique_ptr<HistoryStore>>(opened) ||
                    !std::holds_alternative<std::unique_ptr<ServerHistory>>(server))
                    ::_exit(3);
                cutShort(*std::get<std::unique_ptr<ServerHistory>>(server),
                         *std::get<std::unique_ptr<HistoryStore>>(opened),
                         [] { ::kill(::getpid(), SIGKILL); });
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
        } else {
            auto opened = HistoryStore::Open(path, HistoryStore::Mode::Read);
            auto server = Server();
            ASSERT_TRUE(server);
            auto pid = server->Run("SELECT pg_backend_pid()", {});
            ASSERT_TRUE(std::holds_alternative<ResultRows>(pid));
            const std::string backend = *std::get<ResultRows>(pid).at(0).at(0);
            auto sent = cutShort(*server, *std::get<std::unique_ptr<HistoryStore>>(opened),
                                 [&] { admin->Run("SELECT pg_terminate_backend($1)", {backend}); });
            ASSERT_TRUE(std::holds_alternative<std::string>(sent));
        }
        // Every batch before the one cut short, and no more; each table's
        // rows the first of the station's.
        const int64_t whole = std::min((cut - 1) / Batch, batched / Batch) * Batch;
        int64_t there = 0;
        std::vector<HistorySchema::Table> tables = HistorySchema::Tables();
        for (const auto& sums : HistorySchema::StationSumTables())
            tables.push_back(sums);
        for (const auto& table : tables) {
            const Rows held = ServerRows(*admin, table, id);
            there += static_cast<int64_t>(held.size());
            const Rows& mine = local[table.Name];
            ASSERT_LE(held.size(), mine.size()) << table.Name;
            EXPECT_TRUE(std::equal(held.begin(), held.end(), mine.begin())) << table.Name;
            if (together.count(table.Name) != 0) {
                EXPECT_EQ(held.size(), 0u) << table.Name;
            }
        }
        EXPECT_EQ(there, whole);
        ExpectDaysRecorded(*admin);
        // The next sync sends the rest, once.
        auto opened = HistoryStore::Open(path, HistoryStore::Mode::Read);
        auto& store = *std::get<std::unique_ptr<HistoryStore>>(opened);
        auto server = Server();
        ASSERT_TRUE(server);
        server->SetBatchRows(Batch);
        auto sent = server->Upload(store);
        ASSERT_TRUE(std::holds_alternative<int64_t>(sent)) << std::get<std::string>(sent);
        EXPECT_EQ(std::get<int64_t>(sent), all - whole);
        ExpectSame(store, *server);
        EXPECT_EQ(std::get<int64_t>(server->Upload(store)), 0);
    }
}

// Many bookings go on two connections: the second's share (the later
// bookings and the sums) commits only after the first's batches, so a sync
// killed anywhere leaves each table's first rows only, the sums whole or
// none, and the next sync sends the rest once.
TEST_F(ServerFixture, ASyncOnTwoConnectionsKilledAnywhereLeavesEachTablesFirstRows) {
    constexpr int64_t Batch = 300;
    auto store = OpenStore("north");
    ASSERT_TRUE(store);
    Fill(*store, 6000);
    const std::string id = store->StationId();
    std::vector<HistorySchema::Table> tables = HistorySchema::Tables();
    for (const auto& sums : HistorySchema::StationSumTables())
        tables.push_back(sums);
    std::map<std::string, Rows> local;
    int64_t all = 0;
    for (const auto& table : tables) {
        local[table.Name] = LocalRows(*store, table.Name);
        all += static_cast<int64_t>(local[table.Name].size());
    }
    store.reset();
    auto admin = Server();
    ASSERT_TRUE(admin);
    // Two connections share the upload, or the test would prove nothing:
    // the child counts the server's sessions as the first row goes.
    const auto sessions = [&](ServerHistory& server) {
        auto rows = server.Run("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                               "current_database() AND backend_type = 'client backend'",
                               {});
        return std::stoi(*std::get<ResultRows>(rows).at(0).at(0));
    };
    const int before = sessions(*admin);
    std::mt19937 random(77);
    int64_t there = 0;
    for (int round = 0; round < 6; ++round) {
        // The first connection sends some hundreds of rows at least.
        const int64_t cut = std::uniform_int_distribution<int64_t>(
            1, round % 2 == 0 ? 2 * Batch : all - there)(random);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto opened = HistoryStore::Open(Path(), HistoryStore::Mode::Read);
            auto server = ServerHistory::Connect(url);
            auto watch = ServerHistory::Connect(url);
            if (!std::holds_alternative<std::unique_ptr<HistoryStore>>(opened) ||
                !std::holds_alternative<std::unique_ptr<ServerHistory>>(server) ||
                !std::holds_alternative<std::unique_ptr<ServerHistory>>(watch))
                ::_exit(3);
            auto& pg = *std::get<std::unique_ptr<ServerHistory>>(server);
            pg.SetBatchRows(Batch);
            int seen = 0;
            int64_t firsts = 0;
            const auto first = std::this_thread::get_id();
            pg.Upload(*std::get<std::unique_ptr<HistoryStore>>(opened), [&](int64_t sent) {
                if (sent == 1) seen = sessions(*std::get<std::unique_ptr<ServerHistory>>(watch));
                // Every other round the first connection is held up, so that
                // the second has sent its share when the sync is killed.
                if (round % 2 == 0 && std::this_thread::get_id() == first && ++firsts == cut) {
                    ::usleep(700000);
                    ::_exit(100 + seen);
                }
                if (round % 2 == 1 && sent == cut) ::_exit(100 + seen);
            });
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        // The parent's, the watch's and the upload's two.
        if (round == 0) {
            EXPECT_EQ(WEXITSTATUS(status), 100 + before + 3);
        }
        there = 0;
        for (const auto& table : tables) {
            const Rows held = ServerRows(*admin, table, id);
            there += static_cast<int64_t>(held.size());
            const Rows& mine = local[table.Name];
            ASSERT_LE(held.size(), mine.size()) << table.Name;
            EXPECT_TRUE(std::equal(held.begin(), held.end(), mine.begin())) << table.Name;
            if (table.Name == "sum_mark" || table.Name == "article_day") {
                EXPECT_TRUE(held.empty() || held.size() == mine.size()) << table.Name;
            }
        }
        ExpectDaysRecorded(*admin);
        if (there == all) break;
    }
    store = OpenStore("north");
    auto server = Server();
    ASSERT_TRUE(server);
    server->SetBatchRows(Batch);
    auto sent = server->Upload(*store);
    ASSERT_TRUE(std::holds_alternative<int64_t>(sent)) << std::get<std::string>(sent);
    EXPECT_EQ(std::get<int64_t>(sent), all - there);
    ExpectSame(*store, *server);
    EXPECT_EQ(std::get<int64_t>(server->Upload(*store)), 0);
}

// Two syncs of one station at once (cron's and one by hand): one waits for
// the other over all its commits, and each row reaches the server once;
// each lets go when it ends, though its connection stays open.
TEST_F(ServerFixture, TwoSyncsOfOneStationAtOnceSendEachRowOnce) {
    auto store = OpenStore("north");
    ASSERT_TRUE(store);
    Fill(*store, 3000);
    int64_t all = 0;
    for (const auto* tables : {&HistorySchema::Tables(), &HistorySchema::StationSumTables()})
        for (const auto& table : *tables)
            all += static_cast<int64_t>(LocalRows(*store, table.Name).size());
    std::vector<std::unique_ptr<HistoryStore>> readers;
    std::vector<std::unique_ptr<ServerHistory>> servers;
    for (int i = 0; i < 2; ++i) {
        auto opened = HistoryStore::Open(Path(), HistoryStore::Mode::Read);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HistoryStore>>(opened));
        readers.push_back(std::move(std::get<std::unique_ptr<HistoryStore>>(opened)));
        servers.push_back(Server());
        ASSERT_TRUE(servers.back());
        servers.back()->SetBatchRows(250);
        // A sync that waits for a lock never let go ends with an error.
        servers.back()->Run("SET statement_timeout = 10000", {});
    }
    std::variant<int64_t, std::string> sent[2];
    std::thread other([&] { sent[1] = servers[1]->Upload(*readers[1]); });
    sent[0] = servers[0]->Upload(*readers[0]);
    other.join();
    for (const auto& one : sent)
        ASSERT_TRUE(std::holds_alternative<int64_t>(one)) << std::get<std::string>(one);
    EXPECT_EQ(std::get<int64_t>(sent[0]) + std::get<int64_t>(sent[1]), all);
    ExpectSame(*store, *servers[0]);
    // Each in turn again, on the same connections.
    ASSERT_TRUE(std::holds_alternative<std::vector<ClosingNumber>>(
        store->ArchiveClosing(Totals("2026-12-04 20:00", {2}))));
    for (int i : {1, 0, 1}) {
        auto again = servers[static_cast<std::size_t>(i)]->Upload(*store);
        ASSERT_TRUE(std::holds_alternative<int64_t>(again)) << std::get<std::string>(again);
    }
    ExpectSame(*store, *servers[1]);
}

// The station goes on booking and summing while a sync reads its file: the
// server gets one state of it, never a sums' mark without the bookings and
// sums it stands for.
TEST_F(ServerFixture, ASyncSendsOneStateOfTheFileWrittenMeanwhile) {
    auto store = OpenStore("north");
    ASSERT_TRUE(store);
    Fill(*store);
    int64_t rows = 0, marks = 0;
    for (const auto* tables : {&HistorySchema::Tables(), &HistorySchema::StationSumTables()})
        for (const auto& table : *tables)
            rows += static_cast<int64_t>(LocalRows(*store, table.Name).size());
    marks = static_cast<int64_t>(LocalRows(*store, "sum_mark").size());
    auto server = Server();
    ASSERT_TRUE(server);
    bool written = false;
    // Once every row before the marks is read, the station books a later
    // day and sums the days before it.
    auto sent = server->Upload(*store, [&](int64_t count) {
        if (written || count != rows - marks) return;
        written = true;
        auto other = HistoryStore::Open(Path(), HistoryStore::Mode::Write);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HistoryStore>>(other));
        std::string later = folder.Read("articles.journal");
        for (int i = 0; i < 20; ++i)
            later += "2026-12-05T10:00:00+01:00 sale register=1 qty=1 price=100 amount=100 "
                     "record=1 code=7 sold_qty=0 stock_qty=0 sold_amt=0\n";
        folder.Write("articles.journal", later);
        auto& writer = *std::get<std::unique_ptr<HistoryStore>>(other);
        ASSERT_TRUE(std::holds_alternative<JournalImport>(
            writer.ImportJournal(folder.File("articles.journal"), nullptr, 2)));
    });
    ASSERT_TRUE(std::holds_alternative<int64_t>(sent)) << std::get<std::string>(sent);
    ASSERT_TRUE(written);
    EXPECT_EQ(std::get<int64_t>(sent), rows);
    auto check = server->Run("SELECT count(*) FROM sum_mark m WHERE m.level = 'day' AND m.upto > "
                             "(SELECT max(seq) FROM booking b WHERE b.station = m.station)",
                             {});
    ASSERT_TRUE(std::holds_alternative<ResultRows>(check)) << std::get<std::string>(check);
    EXPECT_EQ(std::get<ResultRows>(check)[0][0], "0");
    // The next sync sends what was written meanwhile, and the two agree.
    ASSERT_TRUE(std::holds_alternative<int64_t>(server->Upload(*store)));
    ExpectSame(*store, *server);
}

TEST_F(ServerFixture, EveryQueryAnswersAsOnTheStation) {
    auto store = OpenStore("north");
    ASSERT_TRUE(store);
    Fill(*store);
    auto server = Server();
    ASSERT_TRUE(server);
    ASSERT_TRUE(std::holds_alternative<int64_t>(server->Upload(*store)));
    for (int kind = 0; kind <= static_cast<int>(HistoryKind::Closings); ++kind)
        for (auto by : {HistoryGrouping::Whole, HistoryGrouping::Day, HistoryGrouping::Week,
                        HistoryGrouping::Month})
            for (const std::vector<int>& ecrs : {std::vector<int>{}, std::vector<int>{1, 3}})
                for (const auto& [from, to] :
                     {std::pair{"2026-12-01", "2026-12-02"}, std::pair{"2026-11-01", "2026-12-31"}})
                    for (bool compare : {false, true}) {
                        HistoryQuery query = Question(static_cast<HistoryKind>(kind), from, to, by);
                        query.Ecrs = ecrs;
                        // The period before, on the server as on the station.
                        query.Compare = compare && query.Kind != HistoryKind::Closings;
                        auto local = RunHistoryQuery(*store, query);
                        query.Station = "north";
                        auto remote = RunHistoryQuery(*server, query);
                        ASSERT_TRUE(std::holds_alternative<HistoryTable>(local))
                            << std::get<std::string>(local);
                        ASSERT_TRUE(std::holds_alternative<HistoryTable>(remote))
                            << std::get<std::string>(remote);
                        EXPECT_FALSE(std::get<HistoryTable>(local).Rows.empty()) << kind;
                        EXPECT_EQ(std::get<HistoryTable>(remote).Rows,
                                  std::get<HistoryTable>(local).Rows)
                            << HistoryKindWord(query.Kind) << " by " << static_cast<int>(by)
                            << " ecrs " << ecrs.size() << " compare " << query.Compare;
                    }
}

TEST_F(ServerFixture, TwoStationsSideBySide) {
    auto north = OpenStore("north");
    ASSERT_TRUE(north);
    ASSERT_TRUE(std::holds_alternative<std::vector<ClosingNumber>>(
        north->ArchiveClosing(Totals("2026-12-01 20:00", {1}))));
    TempFolder otherFolder;
    auto opened =
        HistoryStore::Open(otherFolder.File("history.sqlite"), HistoryStore::Mode::Write, "south");
    auto& south = *std::get<std::unique_ptr<HistoryStore>>(opened);
    ASSERT_TRUE(std::holds_alternative<std::vector<ClosingNumber>>(
        south.ArchiveClosing(Totals("2026-12-01 21:00", {1, 2}))));
    auto server = Server();
    ASSERT_TRUE(server);
    ASSERT_TRUE(std::holds_alternative<int64_t>(server->Upload(*north)));
    ASSERT_TRUE(std::holds_alternative<int64_t>(server->Upload(south)));
    ExpectSame(*north, *server);
    ExpectSame(south, *server);
    HistoryQuery query = Question(HistoryKind::Totals, "2026-12-01", "2026-12-01");
    auto both = std::get<HistoryTable>(RunHistoryQuery(*server, query));
    ASSERT_EQ(both.Rows.size(), 2u);
    EXPECT_EQ(both.Rows[0][0], "north");
    EXPECT_EQ(both.Rows[0][4], "10.00");
    EXPECT_EQ(both.Rows[1][0], "south");
    EXPECT_EQ(both.Rows[1][4], "30.00");
    // The top row of each station, not of the first alone.
    query.Top = 1;
    const auto tops = std::get<HistoryTable>(RunHistoryQuery(*server, query));
    ASSERT_EQ(tops.Rows.size(), 2u);
    EXPECT_EQ(tops.Rows[1][0], "south");
    query.Top = 0;
    // The day after against it: each station's own day before.
    query.From = query.To = "2026-12-02";
    query.Compare = true;
    const auto after = std::get<HistoryTable>(RunHistoryQuery(*server, query));
    ASSERT_EQ(after.Rows.size(), 2u);
    const std::size_t prevNet = 3 + 14 + 1; // after the 14 figures, their prev_gross
    ASSERT_EQ(after.Columns[prevNet].Name, "prev_net");
    EXPECT_EQ(after.Rows[0][0], "north");
    EXPECT_EQ(after.Rows[0][4], std::nullopt);
    EXPECT_EQ(after.Rows[0][prevNet], "10.00");
    EXPECT_EQ(after.Rows[1][0], "south");
    EXPECT_EQ(after.Rows[1][prevNet], "30.00");
}

// The audit log's newest entry that the station recorded goes to the
// server with the rest, so that the chain's office holds it apart from the
// station.
TEST_F(ServerFixture, ASyncCarriesTheNewestAuditEntryTheStationRecorded) {
    AuditTrail trail(folder.Dir(), "window");
    ASSERT_TRUE(trail.Record(AuditAction::Zero, "1,2", "Total Sales, closing 1"));
    auto store = OpenStore("north");
    ASSERT_TRUE(store);
    ASSERT_TRUE(std::holds_alternative<std::vector<ClosingNumber>>(
        store->ArchiveClosing(Totals("2026-12-01 20:00", {1, 2}))));
    ASSERT_TRUE(trail.Record(AuditAction::Zero, "1,2", "Total Sales, closing 2"));
    ASSERT_TRUE(std::holds_alternative<std::vector<ClosingNumber>>(
        store->ArchiveClosing(Totals("2026-12-02 20:00", {1, 2}))));
    auto server = Server();
    ASSERT_TRUE(server);
    ASSERT_TRUE(std::holds_alternative<int64_t>(server->Upload(*store)));
    auto rows = server->Run(std::string("SELECT hash, entries FROM audit_mark WHERE station = ") +
                                StationKey + " ORDER BY seq DESC LIMIT 1",
                            {store->StationId()});
    ASSERT_TRUE(std::holds_alternative<ResultRows>(rows)) << std::get<std::string>(rows);
    ASSERT_EQ(std::get<ResultRows>(rows).size(), 1u);
    EXPECT_EQ(std::get<ResultRows>(rows)[0][0], std::get<std::string>(trail.Log().NewestHash()));
    EXPECT_EQ(std::get<ResultRows>(rows)[0][1], "2");
    ExpectSame(*store, *server);
}

// A station restored from a backup goes on where the backup ended; what it
// closes from then on reaches the server beside what the lost disk had sent,
// each closing with its own report.
class RestoredStation : public ServerFixture {
  protected:
    // Closings of registers 1 to 3, one a day from `firstDay` of December.
    static void Close(HistoryStore& store, int firstDay, int days) {
        for (int day = firstDay; day < firstDay + days; ++day) {
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "2026-12-%02d 20:00", day);
            ASSERT_TRUE(std::holds_alternative<std::vector<ClosingNumber>>(
                store.ArchiveClosing(Totals(stamp, {1, 2, 3}))));
        }
    }
    // The server's closings of a register: (number, whether its report
    // holds that register) in order.
    std::vector<std::pair<std::string, bool>> ServerClosings(ServerHistory& server,
                                                             const std::string& station, int ecr) {
        auto rows = server.Run(
            std::string("SELECT c.closing, EXISTS (SELECT 1 FROM report_ecr e WHERE e.station = "
                        "c.station AND e.report = c.report AND e.ecr = c.ecr) FROM closing c "
                        "WHERE c.station = ") +
                StationKey + " AND c.ecr = $2 ORDER BY c.seq",
            {station, std::to_string(ecr)});
        std::vector<std::pair<std::string, bool>> closings;
        if (auto* error = std::get_if<std::string>(&rows)) {
            ADD_FAILURE() << *error;
            return closings;
        }
        for (const auto& row : std::get<ResultRows>(rows))
            closings.emplace_back(*row[0], row[1] == "t");
        return closings;
    }
    TempFolder restored;
};

TEST_F(RestoredStation, ItsNewClosingsReachTheServerBesideTheLostOnes) {
    std::string station;
    {
        auto store = OpenStore("north");
        ASSERT_TRUE(store);
        station = store->StationId();
        Close(*store, 1, 3);
    }
    const std::string backup = folder.Read("history.sqlite");
    {
        auto store = OpenStore("north");
        Close(*store, 4, 6);
        auto server = Server();
        ASSERT_TRUE(server);
        ASSERT_TRUE(std::holds_alternative<int64_t>(server->Upload(*store)));
    }
    // The disk is lost; the backup goes into a new data folder.
    restored.Write("history.sqlite", backup);
    restored.Write(HistoryStore::StationIdFile, folder.Read(HistoryStore::StationIdFile));
    auto opened =
        HistoryStore::Open(restored.File("history.sqlite"), HistoryStore::Mode::Write, "other");
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HistoryStore>>(opened));
    HistoryStore& store = *std::get<std::unique_ptr<HistoryStore>>(opened);
    EXPECT_EQ(store.StationId(), station);
    ASSERT_EQ(store.IncarnationBases().size(), 2u);
    Close(store, 10, 6);
    auto server = Server();
    ASSERT_TRUE(server);
    auto sent = server->Upload(store);
    ASSERT_TRUE(std::holds_alternative<int64_t>(sent)) << std::get<std::string>(sent);
    // Six closings of three registers (report, 3 report_ecr, 3 closings, 3
    // totals, 3 tenders, 72 hours) and the new incarnation; no PLUs, so no
    // sums of them nor their mark.
    EXPECT_EQ(std::get<int64_t>(sent), 6 * (1 + 3 + 3 + 3 + 3 + 72) + 1);
    EXPECT_EQ(std::get<int64_t>(server->Upload(store)), 0);
    for (int ecr = 1; ecr <= 3; ++ecr) {
        const auto closings = ServerClosings(*server, station, ecr);
        ASSERT_EQ(closings.size(), 3u + 6u + 6u) << ecr;
        for (const auto& [number, holdsIt] : closings)
            EXPECT_TRUE(holdsIt) << "closing " << number << " of register " << ecr;
    }
    // The restored station's rows, as it holds them, are the server's too.
    for (const auto& table : HistorySchema::Tables()) {
        Rows local;
        store.EachRow(table.Name, store.IncarnationBases().back(), [&](const auto& row) {
            local.push_back(row);
            return true;
        });
        Rows remote;
        for (auto& row : ServerRows(*server, table, station))
            if (std::stoll(*row[0]) > store.IncarnationBases().back()) remote.push_back(row);
        EXPECT_EQ(remote, local) << table.Name;
    }
}

// Synced before its first closing, the restored station goes on above the
// numbers the server holds, so that none is given twice.
TEST_F(RestoredStation, ClosesAboveTheNumbersTheServerHolds) {
    {
        auto store = OpenStore("north");
        Close(*store, 1, 3);
    }
    const std::string backup = folder.Read("history.sqlite");
    {
        auto store = OpenStore("north");
        Close(*store, 4, 6);
        auto server = Server();
        ASSERT_TRUE(server);
        ASSERT_TRUE(std::holds_alternative<int64_t>(server->Upload(*store)));
    }
    restored.Write("history.sqlite", backup);
    restored.Write(HistoryStore::StationIdFile, folder.Read(HistoryStore::StationIdFile));
    {
        auto opened =
            HistoryStore::Open(restored.File("history.sqlite"), HistoryStore::Mode::Write, "north");
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HistoryStore>>(opened));
    }
    auto outcome = VemoProcess::Run({"--data", restored.Path(), "sync", "--to", url});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("register 2: the next closing is number 10"), std::string::npos)
        << outcome.out;
    auto opened =
        HistoryStore::Open(restored.File("history.sqlite"), HistoryStore::Mode::Write, "north");
    auto numbers = std::get<std::unique_ptr<HistoryStore>>(opened)->ArchiveClosing(
        Totals("2026-12-20 20:00", {1, 2}));
    ASSERT_TRUE(std::holds_alternative<std::vector<ClosingNumber>>(numbers));
    for (const ClosingNumber& number : std::get<std::vector<ClosingNumber>>(numbers))
        EXPECT_EQ(number.Closing, 10) << number.Ecr;
}

// A backup copied over the station's own file (the same file, so nothing
// tells the station) is found by the sync, which sends nothing and says so
// rather than "0 rows sent".
TEST_F(RestoredStation, CopiedOverTheStationsOwnFileTheSyncStops) {
    {
        auto store = OpenStore("north");
        Close(*store, 1, 3);
    }
    const std::string backup = folder.Read("history.sqlite");
    {
        auto store = OpenStore("north");
        Close(*store, 4, 6);
    }
    auto outcome = VemoProcess::Run({"--data", folder.Path(), "sync", "--to", url});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    {
        std::ofstream over(Path(), std::ios::binary | std::ios::in | std::ios::out);
        over.write(backup.data(), static_cast<std::streamsize>(backup.size()));
    }
    ::truncate(Path().c_str(), static_cast<off_t>(backup.size()));
    // The write-ahead log the station keeps beside the file goes with the
    // restore: left, its frames would bring back what the backup undid.
    ::truncate((Path() + "-wal").c_str(), 0);
    {
        auto store = OpenStore("north");
        ASSERT_TRUE(store);
        ASSERT_EQ(store->IncarnationBases().size(), 1u);
        Close(*store, 10, 2);
    }
    outcome = VemoProcess::Run({"--data", folder.Path(), "sync", "--to", url});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(
        outcome.err.find("restored or copied over the one the server knows. Nothing was sent"),
        std::string::npos)
        << outcome.err;
}

// Two data folders of one host (or two hosts of Debian's default name) are
// two stations, each with its own identity.
TEST_F(ServerFixture, TwoStationsOfOneNameAreTwoStations) {
    TempFolder second;
    std::vector<std::unique_ptr<HistoryStore>> stores;
    for (const TempFolder* place : {&folder, &second}) {
        auto opened =
            HistoryStore::Open(place->File("history.sqlite"), HistoryStore::Mode::Write, "debian");
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HistoryStore>>(opened));
        stores.push_back(std::move(std::get<std::unique_ptr<HistoryStore>>(opened)));
        ASSERT_TRUE(std::holds_alternative<std::vector<ClosingNumber>>(
            stores.back()->ArchiveClosing(Totals("2026-12-01 20:00", {1}))));
        EXPECT_EQ(place->Read(HistoryStore::StationIdFile), stores.back()->StationId() + "\n");
    }
    EXPECT_NE(stores[0]->StationId(), stores[1]->StationId());
    auto server = Server();
    ASSERT_TRUE(server);
    for (auto& store : stores) {
        auto sent = server->Upload(*store);
        ASSERT_TRUE(std::holds_alternative<int64_t>(sent)) << std::get<std::string>(sent);
        EXPECT_GT(std::get<int64_t>(sent), 0);
    }
    for (auto& store : stores)
        ExpectSame(*store, *server);
    const auto both = std::get<HistoryTable>(
        RunHistoryQuery(*server, Question(HistoryKind::Totals, "2026-12-01", "2026-12-01")));
    ASSERT_EQ(both.Rows.size(), 2u);
    for (const auto& row : both.Rows)
        EXPECT_EQ(row[0]->rfind("debian (", 0), 0u) << *row[0];
    HistoryQuery one = Question(HistoryKind::Totals, "2026-12-01", "2026-12-01");
    one.Station = "debian";
    auto refused = RunHistoryQuery(*server, one);
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_NE(std::get<std::string>(refused).find("several stations are named debian"),
              std::string::npos);
    one.Station = stores[1]->StationId();
    EXPECT_EQ(std::get<HistoryTable>(RunHistoryQuery(*server, one)).Rows.size(), 1u);
}

TEST_F(ServerFixture, AServerOfALaterVersionIsRefusedBothWays) {
    ASSERT_TRUE(Server());
    const std::string version = std::to_string(HistorySchema::ServerVersion + 1);
    ASSERT_EQ(Psql("UPDATE history_meta SET value = '" + version + "'", database), 0);
    for (auto create : {ServerHistory::Create::No, ServerHistory::Create::IfEmpty}) {
        auto refused = ServerHistory::Connect(url, create);
        ASSERT_TRUE(std::holds_alternative<std::string>(refused));
        EXPECT_EQ(std::get<std::string>(refused),
                  "the server's history is version " + version + ", this program's is version " +
                      std::to_string(HistorySchema::ServerVersion) +
                      ": a station and a server must run the same version");
    }
}

// A server made by each earlier version, holding a station's closing: the
// readers wait for a sync, which brings it up to date, and then the old
// station's rows and the new one's answer side by side.
TEST_F(ServerFixture, AServerOfEachEarlierVersionIsBroughtUpToDateByASync) {
    for (int version = 1; version < HistorySchema::ServerVersion; ++version) {
        SCOPED_TRACE(version);
        ASSERT_EQ(Psql("DROP SCHEMA public CASCADE; CREATE SCHEMA public", database), 0);
        std::string sql = "CREATE TABLE history_meta (name TEXT PRIMARY KEY, value TEXT NOT "
                          "NULL); INSERT INTO history_meta VALUES ('version', '" +
                          std::to_string(version) + "');";
        for (int from = 0; from < version; ++from)
            for (const std::string& statement : HistorySchema::PostgresMigration(from))
                sql += statement + ";";
        sql += "INSERT INTO report VALUES ('old', 1, 'totals', '2026-12-01T20:00:00+01:00', "
               "'2026-12-01', '2026-W49', '2026-12', '2026', 2, 'x');"
               "INSERT INTO report_ecr VALUES ('old', 1, 1, 1, 'ECR1', 2);"
               "INSERT INTO closing VALUES ('old', 1, 1, 1, 1);"
               "INSERT INTO totals VALUES ('old', 1, 1, 1, 700, 700, 0, 0, 0, 0, 0, 0, 0, 0, "
               "0, 0, 0, 0);";
        // From version 4 a month's bookings have their partition, made first.
        if (version >= 4) sql += "SELECT history_partition('booking', '2026-10');";
        sql += "INSERT INTO booking VALUES ('old', 1, 1, 0, '2026-10-05T10:00:00+01:00', "
               "'2026-10-05', '2026-W41', '2026-10', '2026', 1, 10, 1, 'sale', '7', 'SEVEN', "
               "1000, 250, 250, 2);";
        // From version 3 a station's label is kept apart from its identity.
        if (version >= 3) sql += "INSERT INTO station_label VALUES ('old', 'old shop');";
        ASSERT_EQ(Psql(sql, database), 0);
        auto reader = ServerHistory::Connect(url, ServerHistory::Create::No);
        ASSERT_TRUE(std::holds_alternative<std::string>(reader));
        EXPECT_NE(std::get<std::string>(reader).find("a sync from a station of this version"),
                  std::string::npos)
            << std::get<std::string>(reader);
        TempFolder place;
        auto opened =
            HistoryStore::Open(place.File("history.sqlite"), HistoryStore::Mode::Write, "north");
        auto& store = *std::get<std::unique_ptr<HistoryStore>>(opened);
        ASSERT_TRUE(std::holds_alternative<std::vector<ClosingNumber>>(
            store.ArchiveClosing(Totals("2026-12-01 21:00", {1}))));
        auto server = Server();
        ASSERT_TRUE(server);
        auto sent = server->Upload(store);
        ASSERT_TRUE(std::holds_alternative<int64_t>(sent)) << std::get<std::string>(sent);
        ExpectSame(store, *server);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ServerHistory>>(
            ServerHistory::Connect(url, ServerHistory::Create::No)));
        const auto both = std::get<HistoryTable>(
            RunHistoryQuery(*server, Question(HistoryKind::Totals, "2026-12-01", "2026-12-01")));
        ASSERT_EQ(both.Rows.size(), 2u);
        EXPECT_EQ(both.Rows[0][0], "north");
        EXPECT_EQ(both.Rows[1][0], version >= 3 ? "old shop" : "old");
        EXPECT_EQ(both.Rows[1][4], "7.00");
        // The old booking is in its month's partition.
        auto old = server->Run(
            std::string("SELECT tableoid::regclass::text, code FROM booking WHERE station = ") +
                StationKey,
            {"old"});
        ASSERT_TRUE(std::holds_alternative<ResultRows>(old)) << std::get<std::string>(old);
        EXPECT_EQ(std::get<ResultRows>(old),
                  (ResultRows{{std::string("booking_2026_10"), std::string("7")}}));
    }
}

// The server's tables of dated rows keep each month in its own partition,
// made by the sync that first sends a row of it, whichever station that is.
TEST_F(ServerFixture, EachMonthsRowsLieInThatMonthsPartition) {
    auto north = OpenStore("north");
    ASSERT_TRUE(north);
    Fill(*north);
    TempFolder other;
    auto opened =
        HistoryStore::Open(other.File("history.sqlite"), HistoryStore::Mode::Write, "south");
    auto& south = *std::get<std::unique_ptr<HistoryStore>>(opened);
    other.Write("articles.journal", "2027-01-02T10:00:00+01:00 sale register=1 qty=1 price=5 "
                                    "amount=5 record=1 code=9 sold_qty=0 stock_qty=0 sold_amt=0\n");
    ASSERT_TRUE(std::holds_alternative<JournalImport>(
        south.ImportJournal(other.File("articles.journal"), nullptr, 2)));
    auto server = Server();
    ASSERT_TRUE(server);
    for (HistoryStore* store : {north.get(), &south}) {
        auto sent = server->Upload(*store);
        ASSERT_TRUE(std::holds_alternative<int64_t>(sent)) << std::get<std::string>(sent);
        EXPECT_EQ(std::get<int64_t>(server->Upload(*store)), 0);
    }
    ExpectSame(*north, *server);
    ExpectSame(south, *server);
    for (const char* table : HistorySchema::PartitionedTables) {
        SCOPED_TRACE(table);
        ResultRows expected;
        for (HistoryStore* store : {north.get(), &south}) {
            auto local =
                store->Run(std::string("SELECT '") + table +
                               "_' || replace(substr(day, 1, 7), '-', '_'), count(*) FROM " +
                               table + " GROUP BY 1 ORDER BY 1",
                           {});
            for (auto& row : std::get<ResultRows>(local)) {
                const auto same = std::find_if(expected.begin(), expected.end(),
                                               [&](const auto& e) { return e[0] == row[0]; });
                if (same == expected.end())
                    expected.push_back(row);
                else
                    (*same)[1] = std::to_string(std::stoll(*(*same)[1]) + std::stoll(*row[1]));
            }
        }
        std::sort(expected.begin(), expected.end());
        auto there = server->Run(std::string("SELECT tableoid::regclass::text, count(*) FROM ") +
                                     table + " GROUP BY 1 ORDER BY 1",
                                 {});
        ASSERT_TRUE(std::holds_alternative<ResultRows>(there)) << std::get<std::string>(there);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(std::get<ResultRows>(there), expected);
    }
}

TEST_F(ServerFixture, ALoginRefusedOrAServerWithoutHistoryIsSaid) {
    auto refused = ServerHistory::Connect("postgresql://nobody_here@/" + database);
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_NE(std::get<std::string>(refused).find("did not take the connection"),
              std::string::npos);
    auto empty = ServerHistory::Connect(url);
    ASSERT_TRUE(std::holds_alternative<std::string>(empty));
    EXPECT_NE(std::get<std::string>(empty).find("holds no history"), std::string::npos);
}

} // namespace

namespace {

// vemo sync and vemo history --db, as a script runs them.
class VemoServer : public ServerFixture {
  protected:
    VemoProcess::Outcome Vemo(std::vector<std::string> args) {
        args.insert(args.begin(), {"--data", folder.Path()});
        return VemoProcess::Run(args);
    }
};

TEST_F(VemoServer, SyncThenTheSameAnswerFromTheServer) {
    {
        auto store = OpenStore("north");
        ASSERT_TRUE(store);
        Fill(*store);
    }
    auto outcome = Vemo({"sync", "--to", url});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find(" rows sent"), std::string::npos);
    outcome = Vemo({"sync", "--to", url});
    EXPECT_EQ(outcome.out, "0 rows sent\n");

    const std::vector<std::string> question = {"history", "plu",        "--from",   "2026-12-01",
                                               "--to",    "2026-12-03", "--by",     "day",
                                               "--ecr",   "2",          "--format", "csv"};
    const auto local = Vemo(question);
    ASSERT_EQ(local.exitCode, 0) << local.err;
    auto remoteQuestion = question;
    remoteQuestion.insert(remoteQuestion.end(), {"--db", url, "--station", "north"});
    const auto remote = Vemo(remoteQuestion);
    ASSERT_EQ(remote.exitCode, 0) << remote.err;
    EXPECT_EQ(remote.out, local.out);
    EXPECT_GT(std::count(local.out.begin(), local.out.end(), '\n'), 60);

    const auto reprint =
        Vemo({"history", "closing", "2", "--ecr", "1", "--db", url, "--station", "north"});
    ASSERT_EQ(reprint.exitCode, 0) << reprint.err;
    EXPECT_EQ(reprint.out, Vemo({"history", "closing", "2", "--ecr", "1"}).out);
}

// A server that stalls in the middle of a sync (here: a table it keeps
// locked) ends the sync at the statement time-out the URL sets, with exit 1.
TEST_F(VemoServer, AStalledServerEndsTheSyncAtItsTimeOut) {
    {
        auto store = OpenStore("north");
        ASSERT_TRUE(store);
        Fill(*store, 10);
    }
    ASSERT_TRUE(Server());
    ASSERT_EQ(std::system(("psql -q -d " + database +
                           " -c \"BEGIN; LOCK TABLE booking; SELECT pg_sleep(30); COMMIT;\" "
                           ">/dev/null 2>&1 &")
                              .c_str()),
              0);
    ::sleep(1);
    const auto started = std::chrono::steady_clock::now();
    auto outcome = Vemo({"sync", "--to", url + "?options=-c%20statement_timeout%3D2000"});
    EXPECT_EQ(outcome.exitCode, 1) << outcome.out;
    EXPECT_NE(outcome.err.find("statement timeout"), std::string::npos) << outcome.err;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    Psql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + database +
         "' AND pid <> pg_backend_pid()");
}

TEST_F(VemoServer, ARefusedSyncEndsWithOneAndLeavesTheStationAsItWas) {
    {
        auto store = OpenStore("north");
        ASSERT_TRUE(store);
        Fill(*store, 10);
    }
    ASSERT_TRUE(Server());
    ASSERT_EQ(Psql("UPDATE history_meta SET value = '7'", database), 0);
    const std::string before = folder.Read("history.sqlite");
    auto outcome = Vemo({"sync", "--to", url});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "vemo: the server's history is version 7, this program's is version " +
                               std::to_string(HistorySchema::ServerVersion) +
                               ": a station and a server must run the same version\n");
    outcome = Vemo({"sync", "--to", "postgresql://nobody_here@/" + database});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("vemo: the server did not take the connection"), std::string::npos);
    EXPECT_EQ(folder.Read("history.sqlite"), before);
}

} // namespace
