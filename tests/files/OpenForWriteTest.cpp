#include "files/OpenForWrite.h"
#include "FsyncSpy.h"
#include "ScriptedOperator.h"
#include "TempFolder.h"
#include "files/AtomicFileWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(OpenForWrite, EmptyNameGivesNothing) {
    ScriptedOperator ui;
    const OpenForWriteResult result = OpenForWrite("", ui);
    EXPECT_FALSE(result.File);
    EXPECT_FALSE(result.Error);
    EXPECT_TRUE(ui.questions.empty());
}

TEST(OpenForWrite, NewFileIsNotAskedAbout) {
    TempFolder dir;
    ScriptedOperator ui;
    OpenForWriteResult result = OpenForWrite(dir.File("new.txt"), ui);
    ASSERT_TRUE(result.File);
    EXPECT_TRUE(ui.questions.empty());
    result.File->Write("hello\r\n");
    ASSERT_EQ(result.File->Commit(), std::nullopt);
    EXPECT_EQ(dir.Read("new.txt"), "hello\r\n");
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(OpenForWrite, ExistingFileAsksAndNoKeepsIt) {
    TempFolder dir;
    dir.Write("old.txt", "precious");
    ScriptedOperator ui;
    ui.answers = {false};
    const OpenForWriteResult result = OpenForWrite(dir.File("old.txt"), ui);
    EXPECT_FALSE(result.File);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0], "Overwrite " + dir.File("old.txt") + " ?");
    EXPECT_EQ(dir.Read("old.txt"), "precious");
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(OpenForWrite, YesReplacesTheFileOnlyWhenTheNewOneIsWhole) {
    TempFolder dir;
    dir.Write("old.txt", "precious");
    ScriptedOperator ui;
    ui.answers = {true};
    OpenForWriteResult result = OpenForWrite(dir.File("old.txt"), ui);
    ASSERT_TRUE(result.File);
    result.File->Write("new text");
    EXPECT_EQ(dir.Read("old.txt"), "precious") << "replaced before the commit";
    ASSERT_EQ(result.File->Commit(), std::nullopt);
    EXPECT_EQ(dir.Read("old.txt"), "new text");
}

TEST(OpenForWrite, UnwritableDirectoryIsAnError) {
    ScriptedOperator ui;
    const OpenForWriteResult result = OpenForWrite("/nonexistent-dir/x.txt", ui);
    EXPECT_FALSE(result.File);
    ASSERT_TRUE(result.Error);
    EXPECT_EQ(result.Error->File, "/nonexistent-dir/x.txt");
    EXPECT_FALSE(result.Error->Message.empty());
}

TEST(AtomicFileWriter, AbandonedWriteLeavesNoTrace) {
    TempFolder dir;
    dir.Write("keep.txt", "old");
    {
        AtomicFileWriter writer(dir.File("keep.txt"));
        ASSERT_EQ(writer.Open(), std::nullopt);
        writer.Write("half");
    }
    EXPECT_EQ(dir.Read("keep.txt"), "old");
    EXPECT_EQ(dir.EntryCount(), 1u);
}

// A write that fails half-way (here: the file size limit, which holds even
// for root) must leave the previous file whole and no temporary behind.
TEST(AtomicFileWriter, FailedWriteKeepsThePreviousFile) {
    TempFolder dir;
    dir.Write("keep.txt", "old contents");
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    const auto error = WriteFileWhole(dir.File("keep.txt"), std::string(5000, 'x'));

    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->File, dir.File("keep.txt"));
    EXPECT_EQ(dir.Read("keep.txt"), "old contents");
    EXPECT_EQ(dir.EntryCount(), 1u);
}

// A new name in a folder survives a power cut only once the folder itself
// is on disk: until then the old file, or none, may come back. A save that
// cannot be made durable is not a save.
TEST(AtomicFileWriter, TheFolderIsSyncedAfterTheRenameAndAFailedSyncFailsTheWrite) {
    TempFolder dir;
    dir.Write("day.txt", "old");
    FsyncSpy::Reset();
    std::string heldWhenTheFolderWasSynced;
    FsyncSpy::OnCall([&](const FsyncSpy::Call& call) {
        if (call.folder) heldWhenTheFolderWasSynced = dir.Read("day.txt");
    });
    ASSERT_EQ(WriteFileWhole(dir.File("day.txt"), "new"), std::nullopt);
    EXPECT_EQ(FsyncSpy::FoldersSynced(),
              std::vector<std::string>{std::filesystem::canonical(dir.Path()).string()});
    EXPECT_EQ(heldWhenTheFolderWasSynced, "new");

    FsyncSpy::Reset();
    FsyncSpy::FailFolders(EIO);
    const auto error = WriteFileWhole(dir.File("day.txt"), "newer");
    FsyncSpy::Reset();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->File, dir.File("day.txt"));
    EXPECT_FALSE(error->Message.empty());
    EXPECT_EQ(dir.EntryCount(), 1u);
}

// A link names the file meant: replacing the link would leave that file
// stale and the link a plain copy. Relative, chained and dangling links are
// all followed.
TEST(AtomicFileWriter, ALinkIsFollowedAndStaysALink) {
    TempFolder dir;
    dir.Write("real/day.txt", "old");
    std::filesystem::create_symlink("real/day.txt", dir.File("near"));
    std::filesystem::create_symlink(dir.File("near"), dir.File("far"));
    std::filesystem::create_symlink("real/new.txt", dir.File("dangling"));
    struct Case {
        std::string link;
        std::string target;
    } cases[] = {{"near", "real/day.txt"}, {"far", "real/day.txt"}, {"dangling", "real/new.txt"}};
    for (const Case& c : cases) {
        ASSERT_EQ(WriteFileWhole(dir.File(c.link), "new via " + c.link), std::nullopt) << c.link;
        EXPECT_TRUE(std::filesystem::is_symlink(dir.File(c.link))) << c.link;
        EXPECT_EQ(dir.Read(c.target), "new via " + c.link);
    }
    EXPECT_EQ(dir.EntryCount(), 4u);
}

// A FIFO (or a terminal, a device) cannot be swapped for a regular file
// without breaking whoever reads it: the text goes straight in.
TEST(AtomicFileWriter, WhatIsNoRegularFileIsWrittenStraightInto) {
    TempFolder dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A second name of the FIFO releases the reader should the write have
    // put something else in its place.
    ASSERT_EQ(::link(fifo.c_str(), dir.File("pipe.spare").c_str()), 0);
    std::string received;
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        char buffer[256];
        for (ssize_t got; fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(got));
        if (fd >= 0) ::close(fd);
    });
    const auto error = WriteFileWhole(fifo, "through the pipe");
    if (const int release = ::open(dir.File("pipe.spare").c_str(), O_WRONLY | O_NONBLOCK);
        release >= 0)
        ::close(release);
    reader.join();
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(received, "through the pipe");
    struct stat after {};
    ASSERT_EQ(::lstat(fifo.c_str(), &after), 0);
    EXPECT_TRUE(S_ISFIFO(after.st_mode));
    EXPECT_EQ(dir.EntryCount(), 2u);
    // A device too: nothing is created beside /dev/null.
    EXPECT_EQ(WriteFileWhole("/dev/null", "gone"), std::nullopt);
}

} // namespace
