#pragma once

#include "backup/TarArchive.h"
#include "common/FileError.h"

#include <ctime>
#include <optional>
#include <string>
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

struct TableCopy {
    std::vector<ArchiveMember> Members;
    std::optional<FileError> Error;
    // The table is locked by another program (a running station): only it
    // can copy the table between two bookings.
    bool HeldElsewhere = false;
};
TableCopy CopyTableFiles(const BackupPlan& plan, TableHold hold);

// The data folder's files, the configuration data files, the history
// database (through SQLite's online backup) and the audit log.
std::variant<std::vector<ArchiveMember>, FileError> CopyStationFiles(const BackupPlan& plan);

// "vemo-backup-20261213-101502.tar"; nullopt for a name of other files.
std::string BackupFileName(std::time_t when);
std::optional<std::time_t> BackupTime(const std::string& fileName);

// Writes the members and their manifest as one archive in folder (created
// when missing): beside first, then renamed, then the folder synced. The
// archive's full path.
std::variant<std::string, FileError>
WriteBackup(const std::string& folder, std::vector<ArchiveMember> members, std::time_t now);

// The members of an archive once its manifest holds for every one of them
// (and lists nothing that is missing); otherwise what is wrong.
std::variant<std::vector<ArchiveMember>, FileError> OpenBackup(const std::string& archivePath);

// Opens every member as the station would, in a scratch folder: the table
// with its journal, the configuration data files, the audit log's chain,
// the history database's integrity. The problems found, each
// naming its member; empty when all is well.
// With logFlags, what is wrong with the audit log's chain goes there
// instead: a log with a break (a line torn by a full disk, or changed) is
// evidence to keep and flag, not a reason to refuse the data beside it.
std::vector<std::string> CheckBackupMembers(const std::vector<ArchiveMember>& members,
                                            const std::string& scratchFolder,
                                            std::vector<std::string>* logFlags = nullptr);
