// `vemo articles`: the import's preview and its exit status, the apply, the
// undo, the export and the price change, run as a script runs them.
#include "DbfBuilder.h"
#include "TempFolder.h"
#include "VemoProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Two articles whose values the tests rely on: PRICE>200 and MAJOR=1 each pick only BREAD, and
// codes 1001 and 2002 are the ones the CSVs below change or leave alone.
std::vector<Article> Shop() {
    return {{.code = "1001", .name = "MILK", .price = "150", .major = "2"},
            {.code = "2002", .name = "BREAD", .price = "230", .major = "1"}};
}

// Each test gets its own folder through the member, plus a fresh shop.dbf written by SetUp, so no
// test sees another test's changes.
class VemoArticles : public ::testing::Test {
  protected:
    void SetUp() override { folder.Write("shop.dbf", BuildArticleDbf(Shop())); }
    std::string Table() const { return folder.File("shop.dbf"); }
    // Puts "articles" before the arguments and "--articles" with the fixture's table after them,
    // so every call works on shop.dbf without --data.
    VemoProcess::Outcome Vemo(std::vector<std::string> args) const {
        args.insert(args.begin(), "articles");
        args.insert(args.end(), {"--articles", Table()});
        return VemoProcess::Run(args);
    }
    std::string Csv(const std::string& name, const std::string& text) const {
        folder.Write(name, text);
        return folder.File(name);
    }
    // Drops the 32-byte dBASE header, which holds the date of last change and the record count, so
    // comparisons see only the field layout and the rows.
    std::string Records() const { return folder.Read("shop.dbf").substr(32); }

    TempFolder folder;
};

// Exit code, stdout and stderr in one text, shown when an expectation fails.
std::string Printed(const VemoProcess::Outcome& run) {
    return "exit " + std::to_string(run.exitCode) + "\n" + run.out + run.err;
}

// Without --apply the import only previews: it exits 0 when every row can be taken and 1 when one
// is refused, and in both cases the records stay as they were.
TEST_F(VemoArticles, APreviewWritesNothingAndSaysWhetherEveryRowCanBeTaken) {
    const std::string before = Records();
    struct Case {
        std::string csv;
        int exit;
        std::string shown;
    } cases[] = {
        {"BAR_CODE,PRICE\n1001,160\n3003,99\n", 0, "changed line 2, code 1001: PRICE 150 -> 160"},
        {"BAR_CODE,PRICE\n1001,160\nx,1\n", 1,
         "refused line 3, code x: the code \"x\" has no digit"},
    };
    for (const Case& c : cases) {
        const auto run = Vemo({"import", Csv("in.csv", c.csv)});
        EXPECT_EQ(run.exitCode, c.exit) << Printed(run);
        EXPECT_NE(run.out.find(c.shown), std::string::npos) << Printed(run);
        EXPECT_EQ(Records(), before);
    }
}

TEST_F(VemoArticles, RefusedRowsStopTheApplyUnlessSkipped) {
    // Semicolons here: the apply below still changes 1001, so this separator is read as well.
    const std::string csv = Csv("in.csv", "BAR_CODE;PRICE\n1001;160\n0;1\n");
    const std::string before = Records();
    // One refused row stops the whole apply, including the valid 1001 row.
    const auto stopped = Vemo({"import", csv, "--apply"});
    EXPECT_EQ(stopped.exitCode, 1) << Printed(stopped);
    EXPECT_NE(stopped.err.find("nothing was written: 1 row is refused"), std::string::npos)
        << Printed(stopped);
    EXPECT_EQ(Records(), before);

    // --skip-refused writes the other rows, and --format csv prints each change as a comma row of
    // kind, line, code, field, old value and new value.
    const auto applied = Vemo({"import", csv, "--apply", "--skip-refused", "--format", "csv"});
    EXPECT_EQ(applied.exitCode, 0) << Printed(applied);
    EXPECT_NE(applied.out.find("changed,2,1001,PRICE,150,160,"), std::string::npos)
        << Printed(applied);
    EXPECT_EQ(FieldOnDisk(folder.Read("shop.dbf"), 0, 2), "160");

    // The undo puts back every record the apply changed; a second undo, with nothing applied
    // since, exits 1.
    const auto undone = Vemo({"undo"});
    EXPECT_EQ(undone.exitCode, 0) << Printed(undone);
    EXPECT_EQ(Records(), before);
    const auto again = Vemo({"undo"});
    EXPECT_EQ(again.exitCode, 1) << Printed(again);
}

TEST_F(VemoArticles, AnExportImportedBackChangesNothing) {
    const std::string out = folder.File("out.csv");
    // An export read back as an import must find every row unchanged.
    const auto exported = Vemo({"export", "--out", out});
    ASSERT_EQ(exported.exitCode, 0) << Printed(exported);
    const auto back = Vemo({"import", out});
    EXPECT_EQ(back.exitCode, 0) << Printed(back);
    EXPECT_NE(back.out.find("New: 0  Changed: 0  Unchanged: 2  Refused: 0"), std::string::npos)
        << Printed(back);

    // Without --out the export goes to stdout; the filter keeps BREAD (230) and drops MILK (150).
    const auto filtered = Vemo({"export", "--filter", "PRICE>200"});
    EXPECT_EQ(filtered.exitCode, 0) << Printed(filtered);
    EXPECT_EQ(filtered.out.find("1001"), std::string::npos);
    EXPECT_NE(filtered.out.find("2002,BREAD,230"), std::string::npos) << filtered.out;
}

TEST_F(VemoArticles, APriceChangeIsShownThenWritten) {
    // A preview only: 230 plus 10 percent is 253, which --round-to 9 brings to 249, while the file
    // keeps 230.
    const auto shown =
        Vemo({"reprice", "--where", "MAJOR=1", "--percent", "10", "--round-to", "9"});
    EXPECT_EQ(shown.exitCode, 0) << Printed(shown);
    EXPECT_NE(shown.out.find("changed code 2002: PRICE 230 -> 249"), std::string::npos)
        << Printed(shown);
    EXPECT_EQ(FieldOnDisk(folder.Read("shop.dbf"), 1, 2), "230");
    // With --apply, 230 - 30 = 200 is written for BREAD, the only MAJOR=1 row, while MILK keeps
    // 150.
    const auto applied = Vemo({"reprice", "--where", "MAJOR=1", "--add", "-30", "--apply"});
    EXPECT_EQ(applied.exitCode, 0) << Printed(applied);
    EXPECT_EQ(FieldOnDisk(folder.Read("shop.dbf"), 1, 2), "200");
    EXPECT_EQ(FieldOnDisk(folder.Read("shop.dbf"), 0, 2), "150");
}

TEST_F(VemoArticles, ShelfLabelsForAFilterOrTheLastImport) {
    // Only BREAD has PRICE>200, so one label fills part of one 4x10 page; the count goes to
    // stderr, and the file must begin like a PDF.
    const auto filtered =
        Vemo({"labels", "--where", "PRICE>200", "--out", folder.File("a.pdf"), "--layout", "4x10"});
    EXPECT_EQ(filtered.exitCode, 0) << Printed(filtered);
    EXPECT_NE(filtered.err.find("1 labels on 1 pages"), std::string::npos) << Printed(filtered);
    EXPECT_TRUE(folder.Read("a.pdf").starts_with("%PDF-"));

    // --last, before any import has been applied to this table, has nothing to label and exits 1.
    const auto none = Vemo({"labels", "--last", "--out", folder.File("b.pdf")});
    EXPECT_EQ(none.exitCode, 1) << Printed(none);
    const std::string csv = Csv("in.csv", "BAR_CODE,PRICE\n1001,160\n3003,99\n");
    ASSERT_EQ(Vemo({"import", csv, "--apply"}).exitCode, 0);
    // The import touched 1001 (changed) and 3003 (new), so --last labels two articles.
    const auto last = Vemo({"labels", "--last", "--out", folder.File("b.pdf")});
    EXPECT_EQ(last.exitCode, 0) << Printed(last);
    EXPECT_NE(last.err.find("2 labels on 1 pages"), std::string::npos) << Printed(last);
}

TEST_F(VemoArticles, TheTableOfDefaultTxtServesWithoutArticles) {
    folder.Write("Default.txt", "\r\n" + folder.Dir() + "\r\nshop.dbf\r\n");
    // No --articles here: the table is found through Default.txt in the --data folder.
    const auto run = VemoProcess::Run({"--data", folder.Path(), "articles", "export"});
    EXPECT_EQ(run.exitCode, 0) << Printed(run);
    EXPECT_NE(run.out.find("1001,MILK,150"), std::string::npos) << Printed(run);
}

// Bad arguments, unreadable files and unknown names all exit 2, with stderr naming the problem.
TEST_F(VemoArticles, BadArgumentsAndFilesAreRefusedWithTwo) {
    const std::string noKey = Csv("nokey.csv", "CODE,NAME\n1,A\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"import", folder.File("missing.csv")}, "missing.csv"},
        {{"import", noKey}, "nokey.csv, line 1: no BAR_CODE column"},
        {{"import"}, "needs FILE.csv"},
        {{"import", noKey, "--format", "xml"}, "not text or csv"},
        {{"import", noKey, "--skip-refused"}, "goes with --apply"},
        {{"reprice", "--where", "PRICE>0"}, "one of --percent"},
        {{"reprice", "--where", "PRICE>0", "--percent", "x"}, "not a percentage"},
        {{"reprice", "--where", "1); DROP TABLE x; --", "--set", "5"}, ""},
        {{"export", "--filter", "NOSUCHFIELD>1"}, "NOSUCHFIELD"},
        {{"frobnicate"}, "unknown action"},
        {{"labels", "--where", "PRICE>0"}, "needs --out"},
        {{"labels", "--out", "x.pdf"}, "--where CONDITION or --last"},
        {{"labels", "--last", "--out", "x.pdf", "--layout", "3x99"}, "columns x rows"},
    };
    for (const Case& c : cases) {
        const auto run = Vemo(c.args);
        // The SQL-like condition has an empty message, which any stderr contains, so only its exit
        // code is checked.
        EXPECT_EQ(run.exitCode, 2) << c.args.front() << ": " << Printed(run);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << Printed(run);
    }
}

// Each import, price change and undo is one entry in the data folder's
// audit log, as the window's are.
TEST_F(VemoArticles, EachBatchIsOneEntryInTheAuditLog) {
    TempFolder data;
    // Adds --data with a second folder so the audit log lands there, apart from the table's
    // folder.
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--data", data.Path(), "articles"});
        args.insert(args.end(), {"--articles", Table()});
        return VemoProcess::Run(args);
    };
    const std::string csv = Csv("in.csv", "BAR_CODE,PRICE\n1001,160\n");
    ASSERT_EQ(run({"import", csv, "--apply"}).exitCode, 0);
    ASSERT_EQ(run({"reprice", "--where", "MAJOR=1", "--add", "-30", "--apply"}).exitCode, 0);
    // The undo reverses the latest batch, the reprice, and the log records it as an undo of that
    // reprice.
    ASSERT_EQ(run({"undo"}).exitCode, 0);
    const std::string log = data.Read("audit.log");
    EXPECT_NE(log.find("\"action\":\"import\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"action\":\"price-batch\""), std::string::npos) << log;
    EXPECT_NE(log.find("undo of reprice"), std::string::npos) << log;
}

// An export or a sheet of labels never takes the place of a table, of what
// goes with it, or of a table another station holds: the sales in it would
// be lost.
TEST_F(VemoArticles, AnExportNeverReplacesATableOrWhatGoesWithIt) {
    // The journal and the batch record exist once an import was applied.
    ASSERT_EQ(Vemo({"import", Csv("in.csv", "BAR_CODE,PRICE\n1001,160\n"), "--apply"}).exitCode, 0);
    // A symbolic link and a hard link to the table under .csv names, so the name alone does not
    // reveal it.
    std::filesystem::create_symlink(Table(), folder.File("link.csv"));
    std::filesystem::create_hard_link(Table(), folder.File("hard.csv"));
    // A second table with a journal of its own, locked below as another station would lock it.
    folder.Write("other.dbf", BuildArticleDbf(Shop()));
    folder.Write("other.dbf.journal", "");
    // Another station holding its table.
    const int held = ::open(folder.File("other.dbf").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    // LOCK_NB makes the test fail at once, rather than wait, if the lock cannot be taken.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const std::vector<std::string> names = {
        "shop.dbf", "shop.dbf.journal", "shop.dbf.batch",   "link.csv",
        "hard.csv", "other.dbf",        "other.dbf.journal"};
    for (const std::string& name : names) {
        const std::string before = folder.Read(name);
        // Both actions are tried with each name as --out, and each must refuse with exit 2 and
        // leave the file's bytes as they were.
        for (const std::string action : {"export", "labels"}) {
            std::vector<std::string> args = {action, "--out", folder.File(name)};
            if (action == "labels") args.insert(args.end(), {"--where", "PRICE>0"});
            const auto run = Vemo(args);
            EXPECT_EQ(run.exitCode, 2) << action << " " << name << ": " << Printed(run);
            EXPECT_NE(run.err.find("choose another file"), std::string::npos) << Printed(run);
            // The table's own journal gains a "close" at each run, nothing else.
            if (name == "shop.dbf.journal") {
                EXPECT_TRUE(folder.Read(name).starts_with(before)) << action << " " << name;
            } else {
                EXPECT_EQ(folder.Read(name), before) << action << " " << name;
            }
        }
    }
    ::close(held);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("link.csv")));
    // An undo that still succeeds shows the batch record survived all fourteen refused runs.
    EXPECT_EQ(Vemo({"undo"}).exitCode, 0) << "the batch record is still the import's";
}

// A link is followed; a FIFO is written into, and the table is let go before
// anyone reads it, so a reader that never comes does not keep it locked.
TEST_F(VemoArticles, AnExportFollowsLinksAndFeedsAFifo) {
    folder.Write("real/shop.csv", "old");
    // An export through a symbolic link writes into the file it points at and leaves the link in
    // place.
    std::filesystem::create_symlink(folder.File("real/shop.csv"), folder.File("shop.csv"));
    const auto linked = Vemo({"export", "--out", folder.File("shop.csv")});
    EXPECT_EQ(linked.exitCode, 0) << Printed(linked);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("shop.csv")));
    EXPECT_NE(folder.Read("real/shop.csv").find("1001,MILK,150"), std::string::npos);

    const std::string fifo = folder.File("pipe.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A second name for the same FIFO, used after the export to open it for writing even if
    // pipe.csv no longer named it.
    ASSERT_EQ(::link(fifo.c_str(), folder.File("pipe.spare").c_str()), 0);
    std::string received;
    bool tableFreeBeforeReading = false;
    // The reader first tries to take an exclusive lock on the table, then drains the FIFO until
    // the export closes it.
    std::thread reader([&] {
        // The export has had time to reach the FIFO and wait for a reader.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const int table = ::open(Table().c_str(), O_RDONLY);
        // A lock taken here, while the export waits for a reader, shows the export let the table
        // go before opening the FIFO.
        tableFreeBeforeReading = table >= 0 && ::flock(table, LOCK_EX | LOCK_NB) == 0;
        if (table >= 0) ::close(table);
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        char buffer[4096];
        for (ssize_t got; fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(got));
        if (fd >= 0) ::close(fd);
    });
    const auto piped = Vemo({"export", "--out", fifo});
    // If the export ended without opening the FIFO, the reader would still sit in its open; a
    // brief nonblocking open for writing followed by a close gives it end of file, so join
    // returns.
    if (const int release = ::open(folder.File("pipe.spare").c_str(), O_WRONLY | O_NONBLOCK);
        release >= 0)
        ::close(release);
    reader.join();
    EXPECT_EQ(piped.exitCode, 0) << Printed(piped);
    EXPECT_NE(received.find("2002,BREAD,230"), std::string::npos) << received;
    EXPECT_TRUE(tableFreeBeforeReading);
    struct stat after {};
    // lstat looks at pipe.csv itself, so a file or link put in its place would fail S_ISFIFO.
    ASSERT_EQ(::lstat(fifo.c_str(), &after), 0);
    EXPECT_TRUE(S_ISFIFO(after.st_mode));

    // The process's own output, a pipe here: written into, never replaced.
    const auto out = Vemo({"export", "--out", "/dev/stdout"});
    EXPECT_EQ(out.exitCode, 0) << Printed(out);
    EXPECT_NE(out.out.find("1001,MILK,150"), std::string::npos) << Printed(out);
    // The path must still be a symbolic link afterwards, not a file written over it.
    EXPECT_TRUE(std::filesystem::is_symlink("/dev/stdout"));
}

// Labels for nothing are no sheet: the command says so and writes nothing.
TEST_F(VemoArticles, LabelsForNoRowAreRefused) {
    // No row costs over 100000, so no label is made.
    const auto run = Vemo({"labels", "--where", "PRICE>100000", "--out", folder.File("none.pdf")});
    EXPECT_EQ(run.exitCode, 1) << Printed(run);
    EXPECT_NE(run.err.find("no article to label"), std::string::npos) << Printed(run);
    EXPECT_FALSE(folder.Exists("none.pdf"));
}

// An import reads a regular file only: a FIFO no one writes would keep the
// table locked, a link to /dev/zero would read until memory runs out.
TEST_F(VemoArticles, AnImportReadsOnlyARegularFile) {
    const std::string fifo = folder.File("pipe.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folder.File("zero.csv"));
    for (const std::string& name : {fifo, folder.File("zero.csv")}) {
        // timedOut must stay false within the 10 seconds, so both inputs are refused before any
        // read rather than blocking on the FIFO or filling memory from /dev/zero.
        const auto run = VemoProcess::Run({"articles", "import", name, "--articles", Table()},
                                          std::chrono::seconds(10));
        EXPECT_FALSE(run.timedOut) << name;
        EXPECT_EQ(run.exitCode, 2) << name << ": " << Printed(run);
        EXPECT_NE(run.err.find("save the CSV file first"), std::string::npos) << Printed(run);
    }
}

// Beside a running station (here: its lock on the table) what only reads
// works; a change says how to make it. A table the user may only read is
// read too.
TEST_F(VemoArticles, WhatOnlyReadsWorksBesideARunningStation) {
    const std::string csv = Csv("in.csv", "BAR_CODE,PRICE\n1001,160\n");
    const std::string before = Records();
    {
        // This process holds an exclusive lock on the table, as a running station does.
        const int station = ::open(Table().c_str(), O_RDWR);
        ASSERT_GE(station, 0);
        ASSERT_EQ(::flock(station, LOCK_EX | LOCK_NB), 0);
        // Preview forms only: import and reprice without --apply, export and labels, all of which
        // exit 0 while the lock is held.
        const std::vector<std::vector<std::string>> reading = {
            {"export"},
            {"import", csv},
            {"reprice", "--where", "PRICE>0", "--percent", "5"},
            {"labels", "--where", "PRICE>0", "--out", folder.File("l.pdf")}};
        for (const auto& args : reading) {
            const auto run = Vemo(args);
            EXPECT_EQ(run.exitCode, 0) << args.front() << ": " << Printed(run);
        }
        EXPECT_NE(Vemo({"export"}).out.find("1001,MILK,150"), std::string::npos);
        // Forms that write exit 2 and tell the user to stop the station.
        for (const auto& args :
             std::vector<std::vector<std::string>>{{"import", csv, "--apply"}, {"undo"}}) {
            const auto run = Vemo(args);
            EXPECT_EQ(run.exitCode, 2) << args.front() << ": " << Printed(run);
            EXPECT_NE(run.err.find("stop the station"), std::string::npos) << Printed(run);
        }
        ::close(station);
    }
    EXPECT_EQ(Records(), before);
    // Root reads a file whatever its mode, so the read-only check only means something for another
    // user; the mode is set back to 0644 afterwards.
    if (::geteuid() != 0) {
        ::chmod(Table().c_str(), 0444);
        const auto run = Vemo({"export"});
        EXPECT_EQ(run.exitCode, 0) << Printed(run);
        ::chmod(Table().c_str(), 0644);
    }
}

} // namespace
