// `vemo backup` and `vemo restore` on a data folder with no station running:
// the table's lock is taken for the copy, and a damaged archive is named and
// restores nothing.
#include "DbfBuilder.h"
#include "TempFolder.h"
#include "VemoProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace std::chrono_literals;
using Words = std::vector<std::string>;

// Whole file as bytes; a file that cannot be opened yields an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class VemoBackup : public ::testing::Test {
  protected:
    void SetUp() override {
        // The data folder holds a one-article table, a Default.txt whose second and third lines
        // name this folder and the table file, and a Ports.txt, all with CRLF line ends.
        data.Write("articles.dbf", BuildArticleDbf({{.code = "12345", .name = "MILK"}}));
        data.Write("Default.txt", "RevX 9 0 255 0 0 05 1 1 99 2000 24 5 20 0 0\r\n" + data.Dir() +
                                      "\r\narticles.dbf\r\n");
        data.Write("Ports.txt", "9600 /dev/ttyS0\r\n");
    }
    // The folder is a parameter so a restore can target a folder other than `data`.
    VemoProcess::Outcome Vemo(Words args, const TempFolder& folder) const {
        args.insert(args.begin(), {"--data", folder.Path()});
        return VemoProcess::Run(args, 30s);
    }
    std::string Backup() {
        // EXPECT rather than ASSERT, so a failed backup still returns whatever the first line was
        // and the caller's checks report it.
        const auto run = Vemo({"backup", "--to", backups.Path()}, data);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The archive path is the first line printed.
        return run.out.substr(0, run.out.find('\n'));
    }

    TempFolder data;
    TempFolder backups;
};

TEST_F(VemoBackup, BackupVerifyAndRestore) {
    const std::string archive = Backup();
    // rfind with position 0 is a starts-with test: the archive sits in the backups folder with the
    // "vemo-backup-" prefix.
    EXPECT_EQ(archive.rfind(backups.File("vemo-backup-"), 0), 0u) << archive;
    // Verifying an archive needs no data folder.
    const auto verified = VemoProcess::Run({"backup", "--verify", archive}, 30s);
    EXPECT_EQ(verified.exitCode, 0) << verified.err;
    EXPECT_EQ(verified.out, archive + ": every file opens\n");

    TempFolder restored;
    const auto run = Vemo({"restore", archive}, restored);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Restore lists the files it wrote; the table lands under articles/ in the target, not at the
    // top as in the source.
    EXPECT_NE(run.out.find(restored.File("articles/articles.dbf")), std::string::npos) << run.out;
    EXPECT_EQ(restored.Read("articles/articles.dbf"), data.Read("articles.dbf"));
    // The restore is logged in the restored folder's own audit log.
    EXPECT_NE(restored.Read("audit.log").find("\"action\":\"restore\""), std::string::npos);
    // The backup itself is in the log of the folder it was taken of.
    const std::string log = data.Read("audit.log");
    EXPECT_NE(log.find("\"action\":\"backup\""), std::string::npos) << log;
    EXPECT_NE(log.find(archive), std::string::npos) << log;
}

TEST_F(VemoBackup, ADamagedArchiveIsNamedAndRestoresNothing) {
    const std::string archive = Backup();
    std::string bytes = ReadFile(archive);
    // Flips the lowest bit of one byte; the archive keeps its size.
    bytes[600] ^= 1; // inside the table, the first member
    std::ofstream(archive, std::ios::binary) << bytes;

    const auto verified = VemoProcess::Run({"backup", "--verify", archive}, 30s);
    EXPECT_EQ(verified.exitCode, 1);
    EXPECT_NE(verified.err.find("articles/articles.dbf: its checksum does not match"),
              std::string::npos)
        << verified.err;
    TempFolder restored;
    const auto run = Vemo({"restore", archive}, restored);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("vemo: not restored: "), std::string::npos) << run.err;
    // A refused restore writes nothing at all into the target, not even an audit log.
    EXPECT_EQ(restored.EntryCount(), 0u);
}

// A folder named relative to where the command was typed is that folder:
// resolved before anything else sees it (a running station, whose working
// folder is another, or the log).
TEST_F(VemoBackup, ARelativeFolderIsTheCallersAndLoggedWhole) {
    // Relative to this test process's current directory; ASSERT_FALSE guards against an empty
    // relative path.
    const std::filesystem::path relative =
        std::filesystem::path(backups.Path()).lexically_relative(std::filesystem::current_path());
    ASSERT_FALSE(relative.empty());
    const auto run = Vemo({"backup", "--to", relative.string()}, data);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string archive = run.out.substr(0, run.out.find('\n'));
    // The printed archive path is absolute even though --to was relative.
    EXPECT_TRUE(std::filesystem::path(archive).is_absolute()) << archive;
    EXPECT_EQ(std::filesystem::path(archive).parent_path(),
              std::filesystem::path(backups.Path()).lexically_normal());
    // The log detail is the whole absolute path, quoted as a JSON string.
    EXPECT_NE(data.Read("audit.log").find("\"details\":\"" + archive + "\""), std::string::npos)
        << data.Read("audit.log");
}

TEST_F(VemoBackup, BadArgumentsExitTwo) {
    // A --to without its value, an unknown option, --verify combined with --to, and restore with
    // no archive or with two archives each exit 2 with usage text.
    for (const Words& args : {Words{"backup", "--to"}, Words{"backup", "--into", "x"},
                              Words{"backup", "--verify", "a.tar", "--to", "b"}, Words{"restore"},
                              Words{"restore", "a.tar", "b.tar"}}) {
        const auto run = Vemo(args, data);
        EXPECT_EQ(run.exitCode, 2) << args.back() << ": " << run.err;
        EXPECT_NE(run.err.find("usage: vemo "), std::string::npos) << run.err;
    }
}

} // namespace
