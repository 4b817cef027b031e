#pragma once

#include "backup/TarArchive.h"
#include "common/FileError.h"

#include <atomic>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// What a backup of the station takes, found from the data folder and the
// "Default.txt" in it.
struct BackupPlan {
    std::string DataFolder;   // with its trailing '/'
    std::string TablePath;    // the article table; "" when none is named
    std::string JournalPath;  // its sales journal
    std::string ConfigFolder; // where the configuration data files are kept; "" for none
};

BackupPlan PlanBackup(const std::string& dataFolder);
// The same for a program that has a table open: that table and journal.
BackupPlan PlanBackupOfOpenTable(const std::string& dataFolder, const std::string& tablePath,
                                 const std::string& journalPath);
// The same for a program that may have a table open (none: the one named).
class ArticleTable;
BackupPlan PlanBackupOf(const std::string& dataFolder, const ArticleTable* table);

// Where the archive's members come from and go back to:
//   NAME            a file of the data folder ("Ports.txt", "audit.log" ...)
//   articles/NAME   the article table, its .mdx and its journal
//   conf/NAME       the configuration data files (*.dat) and inventory files (*.inv)
//   MANIFEST.sha256 the SHA-256 of every other member, as sha256sum writes
//                   them, so that `sha256sum -c` checks an unpacked copy
namespace BackupMembers {
inline constexpr const char* Manifest = "MANIFEST.sha256";
inline constexpr const char* ArticlesPrefix = "articles/";
inline constexpr const char* ConfigPrefix = "conf/";
inline constexpr const char* History = "history.sqlite";
} // namespace BackupMembers

// How the table is held while it is copied.
enum class TableHold {
    // This program has the table open and copies between two bookings (it
    // books on the same thread): the files on disk are as the last booking
    // left them.
    HeldHere,
    // Nobody should: the copy takes the table's lock itself for its length.
    TakeLock,
};

// "vemo-backup-20261213-101502-STATION.tar": when, and which station made
// it (its identity), so that stations sharing a folder tell their archives
// apart. Archives of before identities have no "-STATION".
std::string BackupFileName(std::time_t when, const std::string& station = {});
// nullopt for a name of other files.
std::optional<std::time_t> BackupTime(const std::string& fileName);
// The station the name carries ("" for an archive of before identities);
// nullopt for a name of other files.
std::optional<std::string> BackupStation(const std::string& fileName);

// The station's identity, from "station.id" in its data folder, else from
// its history; a new one (kept in "station.id", where a history made later
// takes it) when it has neither.
std::string StationIdOf(const std::string& dataFolder);

// Every file a backup takes, as it stood at one instant: taken between two
// bookings (or under the table's lock), on the thread that books, and cheap:
// the table and the small files copied beside the archive to come (by the
// kernel, without passing through memory), the sales journal's length noted
// (it is only ever appended to), and a read transaction opened on the
// history, which SQLite keeps at that instant while the station writes on.
// The archive is then written from it on any thread, with bounded memory.
// Until written (or dropped), the folder holds "NAME.tar.part" (locked while
// the snapshot lives) and a scratch folder "NAME.tar.part.d".
class BackupSnapshot {
  public:
    ~BackupSnapshot();
    BackupSnapshot(const BackupSnapshot&) = delete;
    BackupSnapshot& operator=(const BackupSnapshot&) = delete;

    // The archive's name once written.
    const std::string& ArchivePath() const { return archive_; }
    const std::string& StationId() const { return station_; }

    struct Source {
        std::string Name;  // in the archive
        std::string Path;  // read from: a copy in the scratch folder, or the file itself
        int Fd = -1;       // kept open when read from the file itself
        uint64_t Size = 0; // bytes taken
        std::time_t Modified = 0;
    };

  private:
    friend struct SnapshotTaker;
    friend std::variant<std::string, FileError> WriteSnapshot(BackupSnapshot&,
                                                              const std::atomic<bool>*);
    BackupSnapshot() = default;

    std::string station_;
    std::string archive_;
    std::string part_;
    int partFd_ = -1;
    std::string scratch_;
    std::vector<Source> sources_;
    std::size_t historyAt_ = 0; // where among the sources the history goes
    void* history_ = nullptr;   // the history's connection, in its read transaction
    std::time_t historyModified_ = 0;
    std::time_t now_ = 0;
    bool written_ = false;
};

struct SnapshotTaken {
    std::unique_ptr<BackupSnapshot> Snapshot;
    std::optional<FileError> Error;
    // The table is locked by another program (a running station): only it
    // can copy the table between two bookings.
    bool HeldElsewhere = false;
};

// Takes the snapshot for an archive in folder (created when missing), after
// removing what a backup of this station cut short there left (".part"
// files and folders no running backup holds).
SnapshotTaken TakeSnapshot(const BackupPlan& plan, const std::string& folder, TableHold hold,
                           std::time_t now);

// Writes the snapshot's archive, with its manifest: the history copied
// through SQLite's online backup into the scratch folder first, every file
// then streamed into "NAME.tar.part", which is synced and renamed. The
// archive's full path. A set `cancel` stops it between two pieces.
std::variant<std::string, FileError> WriteSnapshot(BackupSnapshot& snapshot,
                                                   const std::atomic<bool>* cancel = nullptr);

// Writes the members and their manifest as one archive in folder (created
// when missing), named as an archive of before identities: beside first,
// then renamed, then the folder synced. The archive's full path. For
// members already in memory (a test's archive).
std::variant<std::string, FileError>
WriteBackup(const std::string& folder, std::vector<ArchiveMember> members, std::time_t now);

// Reads an archive member by member, each one's bytes handed on in pieces
// as they come and hashed; the manifest (the last member) is checked at the
// end. No member is held whole in memory here.
class BackupReadSink {
  public:
    virtual ~BackupReadSink() = default;
    // A member begins; then its pieces; an error stops the reading.
    virtual std::optional<std::string> Begin(const TarArchive::Reader::Header& header) = 0;
    virtual std::optional<std::string> Piece(std::string_view bytes) = 0;
    virtual std::optional<std::string> End() = 0;
};
// What is wrong with the archive, or nullopt once its manifest holds for
// every member (and lists nothing that is missing).
std::optional<FileError> ReadBackup(const std::string& archivePath, BackupReadSink& sink);

// The members of an archive once its manifest holds for every one of them
// (and lists nothing that is missing); otherwise what is wrong. In memory:
// for small archives (a test's, a fuzzer's).
std::variant<std::vector<ArchiveMember>, FileError> OpenBackup(const std::string& archivePath);

// A member unpacked into a folder: its name in the archive and its file.
struct UnpackedMember {
    std::string Name;
    std::string Path;
    uint64_t Size = 0;
    std::time_t Modified = 0;
};
// Streams every member of the archive into folder (each under its name
// there), then checks the manifest: the members, or what is wrong (the
// folder then holds what was unpacked, for its owner to remove).
std::variant<std::vector<UnpackedMember>, FileError> UnpackBackup(const std::string& archivePath,
                                                                  const std::string& folder);

// Opens every member as the station would: the table with its journal (a
// copy in scratchFolder, since opening may note itself in the journal), the
// configuration data files, the audit log's chain, the history database's
// integrity. The problems found, each naming its member; empty when all is
// well.
// With logFlags, what is wrong with the audit log's chain goes there
// instead: a log with a break (a line torn by a full disk, or changed) is
// evidence to keep and flag, not a reason to refuse the data beside it.
std::vector<std::string> CheckUnpackedMembers(const std::vector<UnpackedMember>& members,
                                              const std::string& scratchFolder,
                                              std::vector<std::string>* logFlags = nullptr);

// The same for members in memory, written into scratchFolder first.
std::vector<std::string> CheckBackupMembers(const std::vector<ArchiveMember>& members,
                                            const std::string& scratchFolder,
                                            std::vector<std::string>* logFlags = nullptr);

// Whether two files hold the same bytes, read in pieces; false when either
// cannot be read.
bool SameBytes(const std::string& a, const std::string& b);

// Copies a file by the kernel (a reflink where the file system has them),
// into a new file.
std::optional<FileError> CopyWholeFile(const std::string& from, const std::string& to);
