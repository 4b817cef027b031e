/*
 * Tests importing a journal of text lines into the booking table of a HistoryStore. Sale builds
 * one complete line, Imported runs ImportJournal with a name lookup and turns a FileError into a
 * test failure, and Count reads one figure back by SQL. The tests check several things: only sale
 * and void lines become bookings, and torn or unended lines are skipped. Importing again, or
 * importing the same journal under another path, adds nothing. Imports killed midway and then
 * resumed leave each line booked exactly once.
 */
#include "HistoryFixture.h"

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Sale(const char* stamp, int ecr, const char* code, const char* qty, int price,
                 int amount, bool isVoid = false) {
    return std::string(stamp) + (isVoid ? " void" : " sale") + " register=" + std::to_string(ecr) +
           " qty=" + qty + " price=" + std::to_string(price) + " amount=" + std::to_string(amount) +
           " record=2 code=" + code +
           " sold_qty=1.000 stock_qty=-1.000 sold_amt=" + std::to_string(amount) + "\n";
}

// Returns the first cell of the first row as a number. A NULL cell yields -1, and an empty result
// throws from at().
int64_t Count(HistoryStore& store, const std::string& sql) {
    auto rows = std::get<ResultRows>(store.Run(sql, {}));
    return std::stoll(rows.at(0).at(0).value_or("-1"));
}

// The lookup names code 700 "HALF" and every other code "?", so the name column shows which code
// went through it.
JournalImport Imported(HistoryStore& store, const std::string& path) {
    auto result = store.ImportJournal(
        path, [](std::string_view code) { return code == "700" ? "HALF" : "?"; }, 2);
    if (auto* error = std::get_if<FileError>(&result)) {
        ADD_FAILURE() << error->Describe();
        return {};
    }
    return std::get<JournalImport>(result);
}

TEST_F(HistoryFixture, SalesAndVoidsOfTheJournalAreImportedOnce) {
    const std::string stamp = "2026-12-13T10:15:02+01:00";
    // Of these five lines only the sale and the void are expected to become bookings; the edit,
    // note and close lines are not.
    std::string journal = Sale(stamp.c_str(), 3, "700", "1.5", 333, 500) + stamp +
                          " edit record=2 code=700 sold_qty=1.500 stock_qty=-1.500 sold_amt=500\n" +
                          Sale("2026-12-13T11:00:00+01:00", 3, "700", "1.5", 333, 500, true) +
                          stamp + " note the operator restored a backup\n" + stamp + " close\n";
    // Lines torn by a crash, each ended by the next append: one that lacks
    // its end, and one cut inside its last figure, which holds every word a
    // booking needs. Neither was answered to its register.
    journal += "2026-12-13T11:30:00+01:00 sale register=2 qty=1 price=150 amo cut-short\n";
    journal += "2026-12-13T11:31:00+01:00 sale register=2 qty=1 price=150 amount=150 record=1 "
               "code=1001 sold_qty=1.000 stock_qty=-1.000 sold_amt=15 cut-short\n";
    journal += Sale("2026-12-13T12:00:00+01:00", 2, "1001", "2", 150, 300);
    folder.Write("articles.journal", journal);

    auto store = OpenStore();
    ASSERT_TRUE(store);
    // Three bookings: the 10:15 sale, the 11:00 void and the 12:00 sale. Neither torn line counts.
    EXPECT_EQ(Imported(*store, folder.File("articles.journal")).Bookings, 3);
    EXPECT_EQ(Count(*store, "SELECT count(*) FROM booking"), 3);
    auto rows = std::get<ResultRows>(store->Run(
        "SELECT kind, ecr, code, name, qty, price, amount, day, hour FROM booking ORDER BY seq",
        {}));
    ASSERT_EQ(rows.size(), 3u);
    // The quantity 1.5 is held in thousandths as 1500. Day and hour come straight from the local
    // part of the stamp, so 10:15:02 gives hour 10.
    const std::vector<std::optional<std::string>> first = {
        "sale", "3", "700", "HALF", "1500", "333", "500", "2026-12-13", "10"};
    EXPECT_EQ(rows[0], first);
    EXPECT_EQ(rows[1][0], "void");
    EXPECT_EQ(rows[2][2], "1001");

    // Again: nothing new. Then the journal grows, with a line not yet ended.
    EXPECT_EQ(Imported(*store, folder.File("articles.journal")).Bookings, 0);
    journal += Sale("2026-12-14T09:00:00+01:00", 1, "700", "1", 333, 333);
    journal += "2026-12-14T09:01:00+01:00 sale register=1 qty=1 pri";
    folder.Write("articles.journal", journal);
    // Only the ended 09:00 sale is new; the trailing text without a newline is not booked.
    EXPECT_EQ(Imported(*store, folder.File("articles.journal")).Bookings, 1);
    EXPECT_EQ(Count(*store, "SELECT count(*) FROM booking"), 4);
}

// The same content at two paths counts as one journal, so the copy adds nothing. A file whose only
// line differs in its stamp is another journal.
TEST_F(HistoryFixture, AJournalThatMovedIsKnownByItsFirstLine) {
    const std::string journal = Sale("2026-12-13T10:00:00+01:00", 1, "700", "1", 333, 333) +
                                Sale("2026-12-13T10:01:00+01:00", 1, "700", "1", 333, 333);
    folder.Write("old/articles.journal", journal);
    folder.Write("new/articles.journal", journal);
    folder.Write("other/articles.journal",
                 Sale("2026-12-13T10:00:01+01:00", 1, "700", "1", 333, 333));
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(Imported(*store, folder.File("old/articles.journal")).Bookings, 2);
    EXPECT_EQ(Imported(*store, folder.File("new/articles.journal")).Bookings, 0);
    EXPECT_EQ(Imported(*store, folder.File("other/articles.journal")).Bookings, 1);
}

// A station killed at any point of an import, then started again, holds
// every booking of the journal exactly once.
TEST_F(HistoryFixture, AnImportKilledAnywhereIsCompletedOnceByTheNext) {
    std::string journal;
    int64_t amount = 0;
    constexpr int Lines = 60000;
    for (int i = 0; i < Lines; ++i) {
        // Prices run from 100 to 1076, registers from 1 to 8 and codes from 0 to 3499; all lines
        // share one stamp.
        const int value = 100 + i % 977;
        journal += Sale("2026-12-13T10:00:00+01:00", 1 + i % 8, std::to_string(i % 3500).c_str(),
                        "1", value, value);
        amount += value;
    }
    folder.Write("articles.journal", journal);
    // Opens a store at Path() once and releases it before any child opens the same path.
    OpenStore().reset();

    // The fixed seed makes the sleep lengths repeat from run to run; where each kill lands still
    // depends on timing.
    std::mt19937 random(20261213);
    for (int round = 0; round < 6; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto opened = HistoryStore::Open(Path(), HistoryStore::Mode::Write);
            // _exit, not exit, so the child runs no atexit handlers and flushes none of the output
            // buffers it shares with the parent. Exit code 3 marks a store that would not open.
            if (!std::holds_alternative<std::unique_ptr<HistoryStore>>(opened)) ::_exit(3);
            auto& store = *std::get<std::unique_ptr<HistoryStore>>(opened);
            store.SetImportBatch(997);
            // The name lookup is passed as nullptr; only counts, positions and amounts are checked
            // afterwards.
            store.ImportJournal(folder.File("articles.journal"), nullptr, 2);
            ::_exit(0);
        }
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 120000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child killed by the signal passes, and so does one that finished before the kill. Only
        // a failed open stops the test.
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    }
    auto store = OpenStore();
    ASSERT_TRUE(store);
    const int64_t before = Count(*store, "SELECT count(*) FROM booking");
    // This import must book exactly what the killed rounds left undone.
    const JournalImport last = Imported(*store, folder.File("articles.journal"));
    EXPECT_EQ(before + last.Bookings, Lines);
    EXPECT_EQ(Count(*store, "SELECT count(*) FROM booking"), Lines);
    // A distinct journal_pos count equal to the line count shows that no line was booked twice.
    // The amount sum checks the figures as well as the count.
    EXPECT_EQ(Count(*store, "SELECT count(DISTINCT journal_pos) FROM booking"), Lines);
    EXPECT_EQ(Count(*store, "SELECT sum(amount) FROM booking"), amount);
}

} // namespace
