/*
 * Tests a hash-chained audit log: an AuditTrail writes entries into a temporary folder with a fake
 * clock, and AuditLog's Verify, Read and ReadVerified are checked against the file as written and
 * after its lines are edited by hand. The cases cover tampering, a log cut short that is caught
 * through a newest hash kept elsewhere, lines torn by a crash or a full disk, a trail queueing
 * behind a reader's lock, two processes appending at once, an unwritable log, the globally
 * installed trail and conversion to UTF-8. Lines and Joined let a test split the log, change
 * single lines and write it back.
 */
#include "audit/AuditLog.h"
#include "audit/AuditTrail.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Splits newline-terminated text into its lines without the newlines; an empty text gives no
// lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Gives each line its newline back, so a log that is read, split and joined unchanged is the same
// bytes again.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class AuditLogTest : public ::testing::Test {
  protected:
    // folder_ and now_ are declared before trail_, so both exist when the trail is built from
    // them. The clock returns now_ and then advances it, so entries get 1780000000, 1780000001 and
    // so on.
    AuditLogTest() : trail_(folder_.Dir(), "vemo", [this] { return now_++; }) {}

    // Records ecr "1" to "5" with details shop1.dat to shop5.dat. An ASSERT here only leaves this
    // helper, not the calling test.
    void RecordFive() {
        for (int i = 1; i <= 5; ++i)
            ASSERT_TRUE(trail_.Record(AuditAction::LoadConfFile, std::to_string(i),
                                      "shop" + std::to_string(i) + ".dat"));
    }
    // Verify yields a verdict, or another alternative when the log cannot be read; the EXPECT
    // reports that case and the std::get after it then throws, which fails the test. With no
    // newest hash given, only the chain itself is checked.
    AuditVerdict Verify(const std::string& newestKnown = {}) const {
        auto verdict = trail_.Log().Verify(newestKnown);
        EXPECT_TRUE(std::holds_alternative<AuditVerdict>(verdict));
        return std::get<AuditVerdict>(verdict);
    }
    // Before anything is recorded this is AuditEntry::GenesisHash.
    std::string Newest() const { return std::get<std::string>(trail_.Log().NewestHash()); }

    TempFolder folder_;
    std::time_t now_ = 1780000000;
    AuditTrail trail_;
};

TEST_F(AuditLogTest, EntriesChainAndReadBack) {
    // The first entry's Previous is the genesis hash, and each later Previous is the Hash of the
    // entry before it. The third entry reads the clock third, so its time is 1780000000 + 2 =
    // 1780000002.
    EXPECT_EQ(Newest(), AuditEntry::GenesisHash);
    RecordFive();
    const auto verdict = Verify();
    EXPECT_TRUE(verdict.Holds) << verdict.Reason;
    EXPECT_EQ(verdict.Entries, 5u);
    EXPECT_EQ(verdict.NewestHash, Newest());

    const auto entries = std::get<std::vector<AuditEntry>>(trail_.Log().Read());
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].Previous, AuditEntry::GenesisHash);
    EXPECT_EQ(entries[1].Previous, entries[0].Hash);
    EXPECT_EQ(entries[4].Sequence, 5u);
    EXPECT_EQ(entries[2].Action, "load-conf-file");
    EXPECT_EQ(entries[2].Ecr, "3");
    EXPECT_EQ(entries[2].Details, "shop3.dat");
    EXPECT_EQ(entries[2].Program, "vemo");
    EXPECT_EQ(entries[2].User, AuditTrail::CurrentUser());
    EXPECT_EQ(entries[2].When(), 1780000002);
}

// One hand edit of the log's lines, with the 1-based line the verifier must name as the first that
// does not follow.
struct Tampering {
    const char* what;
    std::function<void(std::vector<std::string>&)> change;
    std::size_t firstBadLine;
};

TEST_F(AuditLogTest, VerifyNamesTheFirstEntryThatDoesNotFollow) {
    // Expects `from` to be in the line; each case below replaces text it knows is there.
    const auto replace = [](std::string& line, const std::string& from, const std::string& to) {
        line.replace(line.find(from), from.size(), to);
    };
    const Tampering cases[] = {
        {"a detail changed", [&](auto& lines) { replace(lines[2], "shop3.dat", "shop9.dat"); }, 3},
        {"a changed entry given a fresh hash",
         [&](auto& lines) {
             // Parsed, changed and written back with Line(), so the entry's own hash fits its new
             // content and only the link from the next entry breaks.
             auto entry = *AuditEntry::Parse(lines[1]);
             entry.Details = "nothing";
             lines[1] = entry.Line();
         },
         3},
        {"an entry removed", [](auto& lines) { lines.erase(lines.begin() + 1); }, 2},
        {"two entries swapped", [](auto& lines) { std::swap(lines[1], lines[2]); }, 2},
        {"the first entry removed", [](auto& lines) { lines.erase(lines.begin()); }, 1},
        {"a line that is no entry", [](auto& lines) { lines[3] = "garbage"; }, 4},
    };
    RecordFive();
    // The untouched log: each case starts again from it, and it is put back at the end.
    const std::string original = folder_.Read(AuditLog::FileName);
    for (const Tampering& tampering : cases) {
        auto lines = Lines(original);
        tampering.change(lines);
        folder_.Write(AuditLog::FileName, Joined(lines));
        const auto verdict = Verify();
        EXPECT_FALSE(verdict.Holds) << tampering.what;
        EXPECT_EQ(verdict.FirstBadLine, tampering.firstBadLine) << tampering.what;
        EXPECT_FALSE(verdict.Reason.empty()) << tampering.what;
        // One reading for a view: the same verdict, and every entry, those
        // past the break too.
        const auto reading = std::get<AuditReading>(trail_.Log().ReadVerified());
        EXPECT_EQ(reading.Verdict.FirstBadLine, verdict.FirstBadLine) << tampering.what;
        EXPECT_EQ(reading.Verdict.Reason, verdict.Reason) << tampering.what;
        EXPECT_EQ(reading.Verdict.Entries, verdict.Entries) << tampering.what;
        // Read still returns every entry, those after the break included, and the view must hold
        // the same ones.
        const auto entries = std::get<std::vector<AuditEntry>>(trail_.Log().Read());
        ASSERT_EQ(reading.Entries.size(), entries.size()) << tampering.what;
        for (std::size_t at = 0; at < entries.size(); ++at)
            EXPECT_EQ(reading.Entries[at].Line(), entries[at].Line()) << tampering.what;
        EXPECT_NE(DescribeBreak(verdict).find(" does not follow: " + verdict.Reason),
                  std::string::npos);
    }
    // With the log restored the chain holds again, and a holding verdict describes no break.
    folder_.Write(AuditLog::FileName, original);
    EXPECT_EQ(DescribeBreak(Verify()), "");
}

TEST_F(AuditLogTest, ALogCutShortIsFoundByTheNewestHashKeptElsewhere) {
    RecordFive();
    const std::string kept = Newest();
    auto lines = Lines(folder_.Read(AuditLog::FileName));
    lines.pop_back();
    folder_.Write(AuditLog::FileName, Joined(lines));

    EXPECT_TRUE(Verify().Holds) << "the chain alone cannot tell";
    const auto verdict = Verify(kept);
    EXPECT_FALSE(verdict.Holds);
    EXPECT_EQ(verdict.FirstBadLine, 5u);
    EXPECT_EQ(verdict.FirstBadSequence, 5u);
}

TEST_F(AuditLogTest, AHashKeptEarlierStillMatchesALogThatGrewSince) {
    RecordFive();
    const std::string kept = Newest();
    // The hash kept after five entries is still found in the chain once a sixth follows it. A hash
    // that no entry has (64 'f' digits) fails.
    ASSERT_TRUE(trail_.Record(AuditAction::SaveConfFile, "", "later.dat"));
    EXPECT_TRUE(Verify(kept).Holds);
    EXPECT_FALSE(Verify(std::string(64, 'f')).Holds);
}

TEST_F(AuditLogTest, ALineCutByACrashStaysAndTheChainGoesOnAfterIt) {
    RecordFive();
    const std::string whole = folder_.Read(AuditLog::FileName);
    // Appends the start of an entry with no newline, as a write cut short would leave it.
    folder_.Write(AuditLog::FileName, whole + "{\"seq\":6,\"time\":\"20");
    ASSERT_TRUE(trail_.Record(AuditAction::SaveConfFile, "", "after.dat"));

    const auto lines = Lines(folder_.Read(AuditLog::FileName));
    // Five entries, the torn fragment on its own line, and the new entry: Record starts a fresh
    // line after the fragment rather than continuing it.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[5], "{\"seq\":6,\"time\":\"20");
    const auto after = AuditEntry::Parse(lines[6]);
    ASSERT_TRUE(after);
    // The torn line is no entry, so the new one is sequence 6 and links to the fifth entry's hash.
    EXPECT_EQ(after->Sequence, 6u);
    EXPECT_EQ(after->Previous, AuditEntry::Parse(lines[4])->Hash);
    // The torn line is named, and the chain is checked on after it.
    const auto verdict = Verify();
    EXPECT_TRUE(verdict.Holds) << DescribeBreak(verdict);
    // TornLines holds 1-based line numbers, and Entries counts the six real entries without the
    // torn line.
    EXPECT_EQ(verdict.TornLines, std::vector<std::size_t>{6});
    EXPECT_EQ(verdict.Entries, 6u);
    EXPECT_EQ(DescribeTorn(verdict), "line 6 is torn (a write cut short: a crash or a full "
                                     "disk); the chain goes on after it");
}

// A torn line hides nothing: a change after it is found, and so is garbage
// that does not look like the start of an entry.
TEST_F(AuditLogTest, VerifyGoesOnAfterATornLineAndFindsAChangeBeyondIt) {
    RecordFive();
    folder_.Write(AuditLog::FileName,
                  folder_.Read(AuditLog::FileName) + "{\"seq\":6,\"time\":\"20");
    ASSERT_TRUE(trail_.Record(AuditAction::SaveConfFile, "", "after.dat"));
    ASSERT_TRUE(trail_.Record(AuditAction::SaveConfFile, "", "later.dat"));
    auto lines = Lines(folder_.Read(AuditLog::FileName));
    ASSERT_EQ(lines.size(), 8u);
    // The replacement has the same 9 characters, so only the content changes and the line's stored
    // hash no longer fits.
    lines[7].replace(lines[7].find("later.dat"), 9, "other.dat");
    folder_.Write(AuditLog::FileName, Joined(lines));
    const auto verdict = Verify();
    EXPECT_FALSE(verdict.Holds);
    EXPECT_EQ(verdict.FirstBadLine, 8u);
    EXPECT_EQ(verdict.TornLines, std::vector<std::size_t>{6});
    EXPECT_EQ(verdict.Entries, 6u);
}

// A disk that takes only part of a line (full, or a file size limit): the
// part is taken out again, so the log verifies as before and the next entry
// follows on.
TEST_F(AuditLogTest, ALineTheDiskTakesOnlyInPartIsTakenOutAgain) {
    RecordFive();
    const std::string before = folder_.Read(AuditLog::FileName);
    // Writes past the limit fail with EFBIG instead of a signal.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    // A limit just 40 bytes past the current end leaves room for only part of an entry line, so
    // the write is cut short.
    limited.rlim_cur = before.size() + 40;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool recorded = trail_.Record(AuditAction::SaveConfFile, "", "full.dat");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(recorded);
    // The partly written bytes were taken out, so the file is byte for byte as it was.
    EXPECT_EQ(folder_.Read(AuditLog::FileName), before);
    // The next entry follows on, as sequence 6, directly after the fifth.
    ASSERT_TRUE(trail_.Record(AuditAction::SaveConfFile, "", "room.dat"));
    const auto verdict = Verify();
    EXPECT_TRUE(verdict.Holds) << DescribeBreak(verdict);
    EXPECT_TRUE(verdict.TornLines.empty());
    EXPECT_EQ(verdict.Entries, 6u);
}

// A reader holding a shared lock on the log for as long as it likes: a
// trail that must not wait (the station selling) queues its entries and
// writes them in order once the lock is free.
TEST_F(AuditLogTest, ATrailThatMustNotWaitQueuesBehindAReaderInOrder) {
    RecordFive();
    const std::string before = folder_.Read(AuditLog::FileName);
    // A second trail on the same folder, sharing the fixture's clock; WaitForLock(false) makes it
    // queue instead of blocking on the lock.
    AuditTrail selling(folder_.Dir(), "vemo", [this] { return now_++; });
    selling.WaitForLock(false);
    const int reader = ::open(folder_.File(AuditLog::FileName).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // A shared flock on the log file keeps a writer's exclusive lock out for as long as this
    // descriptor holds it.
    ASSERT_EQ(::flock(reader, LOCK_SH), 0);
    // Run apart, so that a trail that waits fails the test instead of
    // hanging it.
    auto recorded = std::async(std::launch::async, [&] {
        return selling.Record(AuditAction::Release, "1", "first") &&
               selling.Record(AuditAction::Release, "2", "second");
    });
    // A trail that blocked on the lock would not return within the ten seconds.
    const bool returned = recorded.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the trail waited for the reader's lock";
    if (returned) {
        EXPECT_TRUE(recorded.get());
        EXPECT_EQ(selling.Queued(), 2u);
        EXPECT_EQ(folder_.Read(AuditLog::FileName), before);
        // While the reader still holds its lock, WriteQueued leaves both entries queued.
        selling.WriteQueued();
        EXPECT_EQ(selling.Queued(), 2u) << "still locked";
    }
    ::close(reader);
    // If Record blocked, it can take the lock now; waiting here lets it finish before the lambda's
    // references go out of scope.
    if (!returned) recorded.wait();
    // Writes the queue in order after the five entries: "first" becomes the sixth and "second" the
    // seventh, and the clock calls keep their times rising.
    selling.WriteQueued();
    EXPECT_EQ(selling.Queued(), 0u);
    const auto entries = std::get<std::vector<AuditEntry>>(trail_.Log().Read());
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[5].Details, "first");
    EXPECT_EQ(entries[6].Details, "second");
    EXPECT_LT(entries[5].Time, entries[6].Time);
    EXPECT_TRUE(Verify().Holds);
}

TEST_F(AuditLogTest, TwoProcessesAppendingKeepOneChain) {
    constexpr int PerProcess = 150;
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        // Each child opens its own trail on the same folder and records 150 entries; the chain can
        // only hold if their appends never interleave.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            AuditTrail trail(folder_.Dir(), child == 0 ? "window" : "vemo");
            bool all = true;
            for (int i = 0; i < PerProcess; ++i)
                all = trail.Record(AuditAction::ArticleEdit, "", std::to_string(i)) && all;
            ::_exit(all ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Each child exits with 0 only if every one of its records succeeded.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto verdict = Verify();
    EXPECT_TRUE(verdict.Holds) << "line " << verdict.FirstBadLine << ": " << verdict.Reason;
    // 2 × 150 = 300 entries in one unbroken chain.
    EXPECT_EQ(verdict.Entries, 2u * PerProcess);
}

TEST_F(AuditLogTest, ALogThatCannotBeWrittenIsReportedNotThrown) {
    // A folder where the log should be: no user, root included, writes to it.
    std::filesystem::create_directory(folder_.File(AuditLog::FileName));
    // Each failure returns false and leaves a problem behind instead of throwing.
    EXPECT_FALSE(trail_.Record(AuditAction::LoadDatabase, "", "articles.dbf"));
    EXPECT_FALSE(trail_.Record(AuditAction::SaveConfFile, "", "shop.dat"));
    const auto problems = trail_.TakeProblems();
    ASSERT_EQ(problems.size(), 2u);
    // The problem names the log's file and the action that was not recorded.
    EXPECT_NE(problems[0].find("audit.log"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("load-database not recorded"), std::string::npos) << problems[0];
    // TakeProblems hands the problems over and clears them.
    EXPECT_TRUE(trail_.TakeProblems().empty());
}

TEST_F(AuditLogTest, TheInstalledTrailTakesWhatTheCoreRecords) {
    // With no trail installed, Record succeeds and writes nothing.
    EXPECT_TRUE(Audit::Record(AuditAction::Zero, "1", "none installed"));
    EXPECT_FALSE(folder_.Exists(AuditLog::FileName));
    Audit::Install(&trail_);
    EXPECT_TRUE(Audit::Record(AuditAction::Zero, "1,2", "Total Sales"));
    // The installed trail is global, so it is taken out before the fixture's trail is destroyed.
    Audit::Install(nullptr);
    const auto entries = std::get<std::vector<AuditEntry>>(trail_.Log().Read());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Ecr, "1,2");
}

// The log holds UTF-8. What an entry is given in the station's 8-bit text is
// converted as it is appended, and the entry handed back is the one the log
// reads back; bytes in a line that are not UTF-8 make no entry.
TEST_F(AuditLogTest, AnEntryReadsBackAsItWasAppendedWhateverItsText) {
    // Each case gives the details passed to Append and the bytes the log must store: valid UTF-8
    // is kept, other bytes are taken as 8-bit text and converted, and quotes, backslash and
    // control bytes pass through. The explicit length keeps the NUL bytes that the char pointer
    // constructor would stop at.
    const struct {
        const char* what;
        std::string details;
        std::string stored;
    } cases[] = {
        {"plain", "shop.dat", "shop.dat"},
        {"UTF-8 kept", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"Windows-1252 converted", "CAF\xC8 \x80 \x81", "CAF\xC3\x88 \xE2\x82\xAC \xC2\x81"},
        {"a lone lead byte", "a\xC3", "a\xC3\x83"},
        {"an overlong slash", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"controls and quotes", std::string("\"q\"\\\t\x01\x7F\0", 9),
         std::string("\"q\"\\\t\x01\x7F\0", 9)},
    };
    std::vector<AuditEntry> appended;
    for (const auto& c : cases) {
        AuditEntry entry;
        entry.Time = AuditEntry::TimeText(now_);
        // A user name in 8-bit text is converted like the details, as the check below expects.
        entry.User = "kassa\xE9";
        entry.Action = "import";
        entry.Details = c.details;
        // Append returns the entry as the log reads it back, or another alternative if it could
        // not write.
        auto written = trail_.Log().Append(entry);
        ASSERT_TRUE(std::holds_alternative<AuditEntry>(written)) << c.what;
        appended.push_back(std::get<AuditEntry>(written));
        EXPECT_EQ(appended.back().Details, c.stored) << c.what;
        EXPECT_EQ(appended.back().User, "kassa\xC3\xA9") << c.what;
        // Writing an entry as a line and parsing it gives the same entry back.
        EXPECT_EQ(AuditEntry::Parse(appended.back().Line()), appended.back()) << c.what;
    }
    // Read returns exactly the appended entries, in order.
    EXPECT_EQ(std::get<std::vector<AuditEntry>>(trail_.Log().Read()), appended);
    EXPECT_TRUE(Verify().Holds);

    // A line whose text is not UTF-8 is no entry (the parser reads lines
    // whatever their hash).
    const std::string line = appended.front().Line();
    std::string broken = line;
    broken.replace(broken.find("shop.dat"), 8, "shop\xFF.dat");
    EXPECT_FALSE(AuditEntry::Parse(broken)) << broken;
    // The unchanged line still parses, so it is the inserted byte that made the broken line fail.
    EXPECT_TRUE(AuditEntry::Parse(line));
}

TEST(AuditEntryTime, ReadsBackItsOwnText) {
    // Epoch zero and two later times each come back from their own text.
    for (std::time_t when : {std::time_t{0}, std::time_t{1780000000}, std::time_t{1798761599}}) {
        AuditEntry entry;
        entry.Time = AuditEntry::TimeText(when);
        EXPECT_EQ(entry.When(), when) << entry.Time;
    }
    AuditEntry other;
    // Text from another zone: When() takes the offset into account, and at -01:30 the time in UTC
    // is 5400 seconds later than the local clock.
    other.Time = "2026-12-13T10:00:00-01:30";
    EXPECT_EQ(other.When(), 1797161400); // 11:30 UTC
}

} // namespace
