// `vemo articles import --apply` killed with SIGKILL at random moments: once
// the table is opened again (which completes a batch cut short), it holds
// the rows as they were before the import or as they are after it, never a
// mix, and its header counts exactly the records it holds.
#include "DbfBuilder.h"
#include "TempFolder.h"
#include "VemoProcess.h"

#include "articles/ArticleTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Rows = 20000;
constexpr int Added = 5000;

// `vemo args...` with its output thrown away (a pipe nobody reads would stop
// it at the preview), killed after `delay` unless it is zero. Its exit
// status, or -1 when killed.
int RunAndKill(std::vector<std::string> args, std::chrono::microseconds delay) {
    args.insert(args.begin(), VEMO_BINARY);
    std::vector<char*> argv;
    for (std::string& word : args)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -2;
    if (pid == 0) {
        const int nothing = ::open("/dev/null", O_RDWR);
        ::dup2(nothing, 0);
        ::dup2(nothing, 1);
        ::dup2(nothing, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (delay.count() > 0) {
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The table without its date of last change, which the import sets.
std::string Content(const std::string& bytes) {
    return bytes.substr(0, 1) + bytes.substr(4);
}

TEST(VemoArticlesCrash, KilledAnywhereTheTableIsBeforeOrAfterTheImport) {
    std::vector<Article> articles;
    std::string csv = "BAR_CODE,NAME,PRICE\n";
    for (int n = 0; n < Rows; ++n) {
        const std::string code = std::to_string(100000 + n);
        articles.push_back({.code = code, .name = "ITEM " + std::to_string(n), .price = "100"});
        csv += code + ",ITEM " + std::to_string(n) + "," + std::to_string(101 + n % 50) + "\n";
    }
    for (int n = 0; n < Added; ++n)
        csv += std::to_string(900000 + n) + ",NEW " + std::to_string(n) + ",50\n";
    const std::string original = BuildArticleDbf(articles);

    TempFolder folder;
    folder.Write("in.csv", csv);
    const std::vector<std::string> args = {"articles", "import",     folder.File("in.csv"),
                                           "--apply",  "--articles", folder.File("shop.dbf")};
    // The import once to its end: what "after" is, and how long it takes
    // (its output unread, as in the runs that are killed).
    folder.Write("shop.dbf", original);
    const auto started = Clock::now();
    ASSERT_EQ(RunAndKill(args, std::chrono::microseconds(0)), 0);
    const auto took = Clock::now() - started;
    const std::string after = Content(folder.Read("shop.dbf"));
    ASSERT_NE(after, Content(original));

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
    int before = 0, done = 0;
    for (int round = 0; round < 16; ++round) {
        folder.Write("shop.dbf", original);
        std::filesystem::remove(folder.File("shop.dbf.journal"));
        std::filesystem::remove(folder.File("shop.dbf.batch"));
        RunAndKill(args, std::chrono::microseconds(
                             std::uniform_int_distribution<long>(span / 2, span)(random)));
        {
            auto opened = ArticleTable::Open(folder.File("shop.dbf"));
            ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ArticleTable>>(opened))
                << std::get<FileError>(opened).Describe();
        }
        const std::string bytes = folder.Read("shop.dbf");
        const std::string content = Content(bytes);
        const bool isBefore = content == Content(original), isAfter = content == after;
        EXPECT_TRUE(isBefore || isAfter) << "round " << round << ": a table between the two";
        before += isBefore;
        done += isAfter;
        const uint32_t count = HeaderCount(bytes);
        EXPECT_TRUE(count == Rows || count == Rows + Added);
    }
    // Where the kills landed, for the reader of the log.
    std::printf("killed %d times before the import reached the table, %d times after\n", before,
                done);
}

} // namespace
