// A backup asked for while another program books sales: the program that
// holds the table copies it between two bookings, so the restored table is
// the table as it stood after one booking and before the next.
#include "BackupFixture.h"
#include "articles/ArticleTable.h"
#include "audit/Sha256.h"
#include "backup/BackupRestore.h"
#include "backup/StationBackup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
constexpr int Bookings = 200;

std::string FileHash(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Sha256::Hex(std::string(std::istreambuf_iterator<char>(in), {}));
}

// The station's side, in a process of its own: books, and between two
// bookings serves a backup asked for, on its own thread or, as `vemo
// serve` and the window do, with the snapshot taken here and the archive
// written by a worker while the bookings go on. Writes the table's hash
// after each booking, and the booking after which it took the backup.
[[noreturn]] void BookAndServe(const StationFolders& station, bool worker) {
    auto opened = ArticleTable::Open(station.TablePath());
    if (!std::holds_alternative<std::unique_ptr<ArticleTable>>(opened)) ::_exit(3);
    auto& table = *std::get<std::unique_ptr<ArticleTable>>(opened);
    std::ofstream states(station.data.File("states"));
    states << FileHash(station.TablePath()) << "\n";
    const BackupPlan plan = PlanBackup(station.data.Dir());
    int servedAfter = -1;
    BackupWorker backups;
    for (int booking = 1; booking <= Bookings; ++booking) {
        if (std::holds_alternative<FileError>(table.BookSale(booking % 7, 1.5, 1))) ::_exit(4);
        states << FileHash(station.TablePath()) << "\n";
        // Said once bookings are under way, so that the backup asked for
        // falls among them however slowly a loaded machine starts this.
        if (booking == 2) station.data.Write("started", "");
        if (!worker) {
            BackupHandover::Serve(station.data.Dir(), [&](const std::string& folder) {
                servedAfter = booking;
                return TakeBackup(plan, folder, TableHold::HeldHere, std::time(nullptr));
            });
        } else if (auto finished = backups.TakeFinished()) {
            BackupHandover::Answer(station.data.Dir(), *finished);
        } else if (!backups.Busy()) {
            if (const auto folder = BackupHandover::Claim(station.data.Dir())) {
                servedAfter = booking;
                if (auto failed =
                        backups.Start(plan, *folder, TableHold::HeldHere, std::time(nullptr)))
                    BackupHandover::Answer(station.data.Dir(), *failed);
            }
        }
        std::this_thread::sleep_for(1ms);
    }
    if (auto last = backups.Wait()) BackupHandover::Answer(station.data.Dir(), *last);
    states.close(); // _exit flushes no stream
    std::ofstream(station.data.File("served")) << servedAfter;
    ::_exit(0);
}

void BackupDuringSales(bool worker) {
    StationFolders station;
    station.Fill(7);
    TempFolder backups;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) BookAndServe(station, worker);

    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!station.data.Exists("started") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(30ms); // well into the bookings
    // Taken here, the table is refused: the booking program holds it.
    const auto refused = TakeBackup(PlanBackup(station.data.Dir()), backups.Path(),
                                    TableHold::TakeLock, std::time(nullptr));
    EXPECT_TRUE(refused.TableHeldElsewhere);
    ASSERT_FALSE(BackupHandover::Ask(station.data.Dir(), backups.Path()));
    std::optional<BackupOutcome> answer;
    while (!(answer = BackupHandover::TakeAnswer(station.data.Dir())) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_TRUE(answer) << "no answer from the booking program";
    ASSERT_FALSE(answer->Error) << answer->Error->Describe();

    const int servedAfter = std::stoi(station.data.Read("served"));
    EXPECT_GT(servedAfter, 1);
    EXPECT_LT(servedAfter, Bookings) << "the backup should fall among the bookings";

    TempFolder restored;
    auto result = RestoreBackup(answer->ArchivePath, restored.Path());
    ASSERT_TRUE(std::holds_alternative<RestoreResult>(result))
        << std::get<FileError>(result).Describe();
    std::vector<std::string> states;
    std::istringstream lines(station.data.Read("states"));
    for (std::string line; std::getline(lines, line);)
        states.push_back(line);
    ASSERT_EQ(states.size(), static_cast<std::size_t>(Bookings + 1));
    const std::string restoredHash = FileHash(restored.File("articles/articles.dbf"));
    EXPECT_EQ(restoredHash, states[static_cast<std::size_t>(servedAfter)])
        << "the table as the booking before the backup left it";

    // Opened, the restored table has nothing to repair from its journal: the
    // two were copied at the same instant.
    auto table = ArticleTable::Open(restored.File("articles/articles.dbf"));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ArticleTable>>(table));
    EXPECT_TRUE(std::get<std::unique_ptr<ArticleTable>>(table)->TakeNotices().empty());
}

TEST(BackupDuringSales, TheRestoredTableIsTheTableBetweenTwoBookings) {
    BackupDuringSales(false);
}

TEST(BackupDuringSales, WrittenByAWorkerTheRestoredTableIsTheTableAtTheSnapshot) {
    BackupDuringSales(true);
}

} // namespace
