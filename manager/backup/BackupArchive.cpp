/*
 * Makes, reads and checks the station's tar backups, each closed by a manifest member of SHA-256
 * sums. A backup takes two calls. TakeSnapshot takes a shared lock on the table, reserves a name
 * through a locked ".part" file, copies files into a ".part.d" scratch folder, and keeps the
 * journal open and a read transaction on the history. WriteSnapshot then copies the history,
 * streams every source into the tar while summing it, syncs and renames it. ReadBackup streams an
 * archive into a sink and cross-checks the manifest; OpenBackup and UnpackBackup are two such
 * sinks.
 */
#include "backup/BackupArchive.h"

#include "articles/ArticleTable.h"
#include "audit/AuditLog.h"
#include "audit/Sha256.h"
#include "backup/SqliteCopy.h"
#include "common/FolderSync.h"
#include "common/StationIdentity.h"
#include "common/WholeFile.h"
#include "files/DataFileReader.h"
#include "files/StartupDefaults.h"
#include "image/EcrConfigImage.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <sqlite3.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The data folder's own files that a station restored from the archive
// needs; those missing are left out. The history database is copied on its
// own, through SQLite.
constexpr const char* DataFolderFiles[] = {
    "Default.txt", "Ports.txt",   "Captions.txt", "Keyboard.txt",  "Font.ini",
    "Window.ini",  "ecrprog.chr", "ecrprog.mem",  "Scontrino.txt", AuditLog::FileName};

// Archive names are NamePrefix, a 15-character stamp, an optional "-STATION" and NameSuffix;
// ParseName checks exactly this shape.
constexpr const char* NamePrefix = "vemo-backup-";
constexpr const char* NameSuffix = ".tar";

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::time_t Modified(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mtime : 0;
}

// The production index beside the table: the same name with .mdx, in
// either case.
std::string MdxBeside(const std::string& tablePath) {
    // The table's extension is swapped, so "ART.DBF" looks for "ART.mdx" and then "ART.MDX". The
    // result is empty when neither is a regular file.
    const fs::path table(tablePath);
    for (const char* extension : {".mdx", ".MDX"}) {
        fs::path mdx = table;
        mdx.replace_extension(extension);
        if (fs::is_regular_file(mdx)) return mdx.string();
    }
    return {};
}

// One line per member: 64 hex digits, two spaces, then the name. ReadBackup reads the name from
// column 66 on.
std::string Manifest(const std::vector<ArchiveMember>& members) {
    std::string text;
    for (const ArchiveMember& member : members)
        text += Sha256::Hex(member.Bytes) + "  " + member.Name + "\n";
    return text;
}

bool WriteFileSynced(const std::string& path, const std::string& bytes) {
    // Mode 0640 applies only when the file is created; an existing file is truncated and keeps its
    // mode.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
    if (fd < 0) return false;
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as a failure, so the loop cannot spin on a file that takes
        // nothing.
        ok = wrote > 0;
        if (ok) done += static_cast<std::size_t>(wrote);
    }
    ok = ok && ::fsync(fd) == 0;
    // The file is closed even after a failed write or fsync; a partial file is the caller's to
    // remove.
    return ::close(fd) == 0 && ok;
}

} // namespace

BackupPlan PlanBackup(const std::string& dataFolder) {
    BackupPlan plan;
    plan.DataFolder = dataFolder;
    // The startup defaults are read into a throwaway EcrConfigImage only to learn the table path
    // and the configuration folder.
    StartupDefaults defaults = StartupDefaults::ForProgramDirectory(dataFolder);
    auto image = std::make_unique<EcrConfigImage>();
    ReadDefaults(defaults, *image);
    plan.TablePath = defaults.ArticleTablePath();
    // With no table path there is no journal either, and the snapshot copies no table.
    if (!plan.TablePath.empty()) plan.JournalPath = plan.TablePath + ".journal";
    plan.ConfigFolder = defaults.configDir;
    return plan;
}

BackupPlan PlanBackupOfOpenTable(const std::string& dataFolder, const std::string& tablePath,
                                 const std::string& journalPath) {
    // Folders come from the defaults as usual; only the table and journal paths are taken from the
    // caller.
    BackupPlan plan = PlanBackup(dataFolder);
    plan.TablePath = tablePath;
    plan.JournalPath = journalPath;
    return plan;
}

BackupPlan PlanBackupOf(const std::string& dataFolder, const ArticleTable* table) {
    return table ? PlanBackupOfOpenTable(dataFolder, table->Path(), table->Journal().Path())
                 : PlanBackup(dataFolder);
}

namespace {

std::string Stamp(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char stamp[32];
    // The stamp is eight digits, a dash and six digits in local time: 15 characters, the length
    // ParseName counts on.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

struct ParsedName {
    std::time_t When = 0;
    std::string Station;
};

// "vemo-backup-STAMP[-STATION]" + suffix.
std::optional<ParsedName> ParseName(const std::string& fileName, const std::string& suffix) {
    const std::string prefix = NamePrefix;
    // With the prefix "vemo-backup-" (12 characters) and the suffix ".tar", the shortest name
    // accepted is 12 + 15 + 4 = 31 characters.
    if (fileName.size() < prefix.size() + 15 + suffix.size() ||
        fileName.compare(0, prefix.size(), prefix) != 0 ||
        fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    ParsedName parsed;
    const std::size_t after = prefix.size() + 15;
    const std::size_t end = fileName.size() - suffix.size();
    // Anything between the stamp and the suffix must be "-" and a valid station id; a stamp alone
    // means a nameless archive.
    if (after != end) {
        if (fileName[after] != '-') return std::nullopt;
        parsed.Station = fileName.substr(after + 1, end - after - 1);
        if (!StationIdentity::Valid(parsed.Station)) return std::nullopt;
    }
    const std::string stamp = fileName.substr(prefix.size(), 15);
    // Position 8 must be the dash and every other position a digit before get_time parses the
    // stamp.
    for (std::size_t i = 0; i < stamp.size(); ++i)
        if (i == 8 ? stamp[i] != '-' : !std::isdigit(static_cast<unsigned char>(stamp[i])))
            return std::nullopt;
    std::tm local{};
    std::istringstream text(stamp);
    text >> std::get_time(&local, "%Y%m%d-%H%M%S");
    if (text.fail()) return std::nullopt;
    // tm_isdst -1 lets mktime choose summer or winter time for that local moment, matching how
    // Stamp wrote it with localtime_r.
    local.tm_isdst = -1;
    parsed.When = std::mktime(&local);
    return parsed;
}

std::string SystemError(const std::string& what) {
    return what + " (" + std::strerror(errno) + ")";
}

// A copy made by the kernel (a reflink where the file system has them):
// no byte passes through this program.
std::optional<FileError> CopyFile(const std::string& from, const std::string& to,
                                  uint64_t* size = nullptr) {
    // The target is opened with O_EXCL and must not exist yet, which is why callers use fresh
    // names or remove it first.
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return FileError{from, 0, SystemError("cannot be read")};
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const FileError error{to, 0, SystemError("cannot be written")};
        ::close(in);
        return error;
    }
    std::optional<FileError> error;
    uint64_t copied = 0;
    bool kernel = true;
    std::vector<char> buffer;
    while (!error) {
        ssize_t moved = -1;
        if (kernel) {
            // The kernel copies up to 1 GiB per call from the current offsets; a result of zero
            // means the source is done.
            moved = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            // These errors mean the kernel will not copy here. The loop switches to read and write
            // in 64 KiB pieces and tries again.
            if (moved < 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernel = false;
                continue;
            }
        } else {
            buffer.resize(1 << 16);
            moved = ::read(in, buffer.data(), buffer.size());
            // Short writes continue from where they stopped; a write of zero bytes becomes a write
            // error.
            for (ssize_t done = 0; moved > 0 && done < moved;) {
                const ssize_t wrote =
                    ::write(out, buffer.data() + done, static_cast<std::size_t>(moved - done));
                if (wrote < 0 && errno == EINTR) continue;
                if (wrote <= 0) {
                    error = FileError{to, 0, SystemError("cannot be written")};
                    break;
                }
                done += wrote;
            }
        }
        // A read or copy cut by a signal is retried; in the fallback branch, moved holds the
        // read's result.
        if (moved < 0 && errno == EINTR) continue;
        if (moved < 0 && !error) error = FileError{from, 0, SystemError("cannot be copied")};
        // Zero means the source is done; a write error above ends the loop through its condition.
        if (moved <= 0) break;
        copied += static_cast<uint64_t>(moved);
    }
    ::close(in);
    // A failed close of the target counts as a failed write; the input's close is not checked.
    if (::close(out) != 0 && !error) error = FileError{to, 0, SystemError("cannot be written")};
    if (size) *size = copied;
    return error;
}

std::string HistoryStationId(const std::string& path) {
    sqlite3* db = nullptr;
    std::string id;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT id FROM station", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
                id = text;
        // Only the first row of station is read. Finalize and close accept null handles, so the
        // failure paths need no checks of their own.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    // An id that is missing or fails StationIdentity::Valid gives an empty string.
    return StationIdentity::Valid(id) ? id : std::string();
}

// Whether a file is locked by a backup under way (this program's or
// another's); one that cannot be opened is not.
bool LockedByABackup(const std::string& path) {
    // A non-blocking exclusive flock fails with EWOULDBLOCK only while another descriptor holds a
    // lock. Any other failure counts as unlocked, and a lock won here is dropped at close.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

constexpr const char* PartSuffix = ".part";
constexpr const char* ScratchSuffix = ".part.d";

// What a backup of this station cut short left in folder: "NAME.tar.part"
// and "NAME.tar.part.d" that no backup under way holds. Another station's
// are left alone, and so are nameless (older) ones except in the station's
// own folder.
void RemoveLeftovers(const std::string& folder, const std::string& station, bool ownFolder) {
    // Paths are collected first and removed after the walk, so removing them does not disturb the
    // directory iteration.
    std::error_code error;
    std::vector<fs::path> gone;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        std::string archive;
        // A name ending in neither suffix leaves archive empty, which ParseName refuses.
        for (const std::string suffix : {PartSuffix, ScratchSuffix})
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                archive = name.substr(0, name.size() - suffix.size());
        // Example: "vemo-backup-STAMP-A.tar.part.d" gives "vemo-backup-STAMP-A.tar", which parses
        // as station A.
        const auto parsed = ParseName(archive, NameSuffix);
        if (!parsed) continue;
        // Skipped: another station's leftovers, and nameless ones outside this station's own
        // backups folder.
        if (parsed->Station != station && !(parsed->Station.empty() && ownFolder)) continue;
        // The lock is looked for on the ".part" file, which a live snapshot holds, so that
        // snapshot's scratch folder is spared with it.
        if (LockedByABackup(folder + archive + PartSuffix)) continue;
        gone.push_back(entry.path());
    }
    for (const fs::path& path : gone)
        fs::remove_all(path, error);
}

bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
}

// Ends the snapshot's read transaction and closes its connection. The handle is nulled, so
// WriteSnapshot and the destructor may both call this.
void EndHistoryRead(void*& handle) {
    auto* db = static_cast<sqlite3*>(handle);
    if (!db) return;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    handle = nullptr;
}

} // namespace

std::string BackupFileName(std::time_t when, const std::string& station) {
    return std::string(NamePrefix) + Stamp(when) + (station.empty() ? "" : "-" + station) +
           NameSuffix;
}

std::optional<std::time_t> BackupTime(const std::string& fileName) {
    const auto parsed = ParseName(fileName, NameSuffix);
    if (!parsed) return std::nullopt;
    return parsed->When;
}

std::optional<std::string> BackupStation(const std::string& fileName) {
    const auto parsed = ParseName(fileName, NameSuffix);
    if (!parsed) return std::nullopt;
    return parsed->Station;
}

// The id is taken from the data folder's identity file, else from the history's station table,
// else made new. It is written to the file each time, so the next call finds it there.
std::string StationIdOf(const std::string& dataFolder) {
    const fs::path file = fs::path(dataFolder) / StationIdentity::FileName;
    std::string id = StationIdentity::Read(file);
    if (!id.empty()) return id;
    const std::string history = dataFolder +
                                (dataFolder.empty() || dataFolder.back() == '/' ? "" : "/") +
                                BackupMembers::History;
    if (fs::is_regular_file(history)) id = HistoryStationId(history);
    if (id.empty()) id = StationIdentity::New();
    StationIdentity::Write(file, id);
    return id;
}

BackupSnapshot::~BackupSnapshot() {
    // Cleans up in order: history transaction, journal descriptors, scratch folder, then the
    // unfinished ".part". That file is removed while partFd_ still holds its lock, so no other
    // clean-up can take it for abandoned; closing it last drops the lock.
    EndHistoryRead(history_);
    for (Source& source : sources_)
        if (source.Fd >= 0) ::close(source.Fd);
    std::error_code ignored;
    if (!scratch_.empty()) fs::remove_all(scratch_, ignored);
    if (!written_ && !part_.empty()) fs::remove(part_, ignored);
    if (partFd_ >= 0) ::close(partFd_);
}

struct SnapshotTaker {
    static SnapshotTaken Take(const BackupPlan& plan, const std::string& folder, TableHold hold,
                              std::time_t now);
};

SnapshotTaken SnapshotTaker::Take(const BackupPlan& plan, const std::string& folder, TableHold hold,
                                  std::time_t now) {
    SnapshotTaken taken;
    // Resetting the snapshot runs its destructor, which removes the scratch folder and the ".part"
    // made so far.
    const auto fail = [&](FileError error) {
        taken.Snapshot.reset();
        taken.Error = std::move(error);
        return std::move(taken);
    };
    // The table's lock first: a table a running station holds is that
    // station's to copy (into a folder it may reach when this program
    // cannot), and nothing is made here.
    struct TableLock {
        int fd = -1;
        ~TableLock() {
            if (fd >= 0) ::close(fd);
        }
    } lock;
    // Only with TableHold::TakeLock is the table locked here; with any other hold it is copied
    // without a lock taken by this function.
    if (!plan.TablePath.empty() && hold == TableHold::TakeLock) {
        lock.fd = ::open(plan.TablePath.c_str(), O_RDONLY | O_CLOEXEC);
        if (lock.fd < 0) return fail(FileError{plan.TablePath, 0, SystemError("cannot be read")});
        // Shared: a station that opens the table meanwhile is refused for
        // the copy's length; one that has it open refuses the copy.
        if (::flock(lock.fd, LOCK_SH | LOCK_NB) != 0) {
            // HeldElsewhere comes with no snapshot and no error: nothing was made, not even the
            // folder.
            taken.HeldElsewhere = true;
            return taken;
        }
    }
    std::error_code made;
    fs::create_directories(folder, made);
    if (!fs::is_directory(folder))
        return fail(FileError{folder, 0, "cannot be made (" + made.message() + ")"});
    const std::string dir = folder.back() == '/' ? folder : folder + "/";
    std::unique_ptr<BackupSnapshot> snapshot(new BackupSnapshot);
    snapshot->station_ = StationIdOf(plan.DataFolder);
    snapshot->now_ = now;
    // Nameless leftovers are cleared only when the target is the data folder's own "backups/"
    // folder.
    RemoveLeftovers(dir, snapshot->station_, SameFolder(dir, plan.DataFolder + "backups/"));

    // A name of its own: two backups in one second, the later one waits.
    for (std::time_t when = now;; ++when) {
        // A name whose archive or ".part" already exists moves the stamp one second on: if both
        // are taken for now, the next try is now + 1. O_EXCL makes the reservation hold against
        // another program trying the same name.
        const std::string archive = dir + BackupFileName(when, snapshot->station_);
        if (fs::exists(archive)) continue;
        const std::string part = archive + PartSuffix;
        const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return fail(FileError{part, 0, SystemError("cannot be written")});
        snapshot->archive_ = archive;
        snapshot->part_ = part;
        snapshot->partFd_ = fd;
        // Held while the snapshot lives: the next backup's clean-up leaves
        // it alone.
        ::flock(fd, LOCK_EX | LOCK_NB);
        break;
    }
    snapshot->scratch_ = snapshot->archive_ + ScratchSuffix + "/";
    // The scratch folder is private (0700); if it already exists, the snapshot fails.
    if (::mkdir(snapshot->scratch_.c_str(), 0700) != 0) {
        const FileError error{snapshot->scratch_, 0, SystemError("cannot be made")};
        // Cleared so the destructor does not remove a folder this snapshot did not make.
        snapshot->scratch_.clear();
        return fail(error);
    }
    // The order of sources is the order of members in the archive.
    auto& sources = snapshot->sources_;
    const auto copy = [&](const std::string& path,
                          const std::string& name) -> std::optional<FileError> {
        std::error_code error;
        if (!fs::is_regular_file(path, error)) return std::nullopt;
        // Scratch copies are named by their index ("0", "1" and so on), so member names never need
        // to be valid file names here.
        const std::string into = snapshot->scratch_ + std::to_string(sources.size());
        // The member keeps the original file's modification time, not the copy's.
        BackupSnapshot::Source source{name, into, -1, 0, Modified(path)};
        if (auto failed = CopyFile(path, into, &source.Size)) return failed;
        sources.push_back(std::move(source));
        return std::nullopt;
    };

    if (!plan.TablePath.empty()) {
        const std::string name = fs::path(plan.TablePath).filename().string();
        std::optional<FileError> error;
        if (!fs::is_regular_file(plan.TablePath))
            error = FileError{plan.TablePath, 0, "is missing", true};
        // A table named in the plan but missing fails the backup; the index is optional.
        if (!error) error = copy(plan.TablePath, BackupMembers::ArticlesPrefix + name);
        if (const std::string mdx = MdxBeside(plan.TablePath); !error && !mdx.empty())
            error = copy(mdx, BackupMembers::ArticlesPrefix + fs::path(mdx).filename().string());
        // The journal is only ever appended to: its length now, its bytes
        // read later through a descriptor that keeps this very file.
        if (!error && fs::is_regular_file(plan.JournalPath)) {
            // The journal is not copied now. It is read later through this descriptor, up to the
            // size fstat gives here, so appends made in the meantime stay out.
            const int fd = ::open(plan.JournalPath.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat status {};
            if (fd < 0 || ::fstat(fd, &status) != 0) {
                error = FileError{plan.JournalPath, 0, SystemError("cannot be read")};
                if (fd >= 0) ::close(fd);
            } else {
                sources.push_back({BackupMembers::ArticlesPrefix + name + ".journal",
                                   plan.JournalPath, fd, static_cast<uint64_t>(status.st_size),
                                   status.st_mtime});
            }
        }
        // The table's lock is released once the table, its index and the journal's length are
        // taken; the rest needs no lock.
        if (lock.fd >= 0) {
            ::close(lock.fd);
            lock.fd = -1;
        }
        if (error) return fail(*error);
    }
    // A missing data-folder file is skipped by copy, which returns nothing for it.
    for (const char* file : DataFolderFiles)
        if (auto error = copy(plan.DataFolder + file, file)) return fail(*error);
    // WriteSnapshot inserts the history's member at this index, after the data-folder files and
    // before the config files.
    snapshot->historyAt_ = sources.size();
    const std::string history = plan.DataFolder + BackupMembers::History;
    if (fs::is_regular_file(history)) {
        sqlite3* db = nullptr;
        std::string problem;
        if (sqlite3_open_v2(history.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            problem = db ? sqlite3_errmsg(db) : "cannot be opened";
        // The read transaction begins with the first page read: from then
        // on this connection sees the history as it is now.
        sqlite3_busy_timeout(db, 5000);
        // The busy timeout lets this first read wait up to 5 s for a writer. Reading sqlite_schema
        // starts the read transaction, which fixes the snapshot's view of the history from here
        // on.
        if (problem.empty() && sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_schema",
                                            nullptr, nullptr, nullptr) != SQLITE_OK)
            problem = sqlite3_errmsg(db);
        // Stored even after a failure, so the destructor closes the connection.
        snapshot->history_ = db;
        snapshot->historyModified_ = Modified(history);
        if (!problem.empty()) return fail(FileError{history, 0, problem});
    }
    if (!plan.ConfigFolder.empty() && fs::is_directory(plan.ConfigFolder)) {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(plan.ConfigFolder, error)) {
            const std::string extension = Lower(entry.path().extension().string());
            if (entry.is_regular_file() && (extension == ".dat" || extension == ".inv"))
                names.push_back(entry.path().filename().string());
        }
        // Sorting fixes the members' order, which the directory walk does not.
        std::sort(names.begin(), names.end());
        const std::string config =
            plan.ConfigFolder.back() == '/' ? plan.ConfigFolder : plan.ConfigFolder + "/";
        // A name TarArchive::SafeName refuses is left out without any problem being reported.
        for (const std::string& name : names)
            if (TarArchive::SafeName(BackupMembers::ConfigPrefix + name))
                if (auto failed = copy(config + name, BackupMembers::ConfigPrefix + name))
                    return fail(*failed);
    }
    taken.Snapshot = std::move(snapshot);
    return taken;
}

SnapshotTaken TakeSnapshot(const BackupPlan& plan, const std::string& folder, TableHold hold,
                           std::time_t now) {
    return SnapshotTaker::Take(plan, folder, hold, now);
}

namespace {

constexpr std::size_t Piece = 1 << 20;
// How long the history's copy waits for a lock before it gives up.
constexpr int BusyTries = 500;
// BusyTries times BusyPause: about 500 × 10 ms = 5 s of waiting on a busy history, not counting
// time spent in the steps.
constexpr std::chrono::milliseconds BusyPause{10};
// Pages the history's copy takes at a time, between two looks at `cancel`.
constexpr int PagesAtATime = 1024;

bool Cancelled(const std::atomic<bool>* cancel) {
    // A relaxed load is enough: the flag is only a request to stop and is ordered with nothing
    // else.
    return cancel && cancel->load(std::memory_order_relaxed);
}

// How much an archive written has in the page cache before it goes to the
// disk.
constexpr off_t WriteBehindStep = 8 << 20;

// A file written goes to the disk in small steps, each waited for, and
// leaves the page cache: gigabytes of dirty pages would queue the station's
// own syncs (one a booking) behind them for seconds, and push the station's
// files out of the cache. From `from` to `to`; 0 for `to`: to the end.
void WriteBehind(int fd, off_t from, off_t to) {
    // With to == 0, length 0 means "to the end of the file" for both sync_file_range and
    // posix_fadvise. A range that is empty or reversed does nothing.
    const off_t length = to == 0 ? 0 : to - from;
    if (to != 0 && length <= 0) return;
    ::sync_file_range(fd, from, length,
                      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                          SYNC_FILE_RANGE_WAIT_AFTER);
    ::posix_fadvise(fd, from, length, POSIX_FADV_DONTNEED);
}

// The history as the snapshot's transaction sees it, copied page by page
// into a file of the scratch folder.
std::optional<std::string> CopyHistory(sqlite3* source, const std::string& into,
                                       const std::atomic<bool>* cancel) {
    sqlite3* copy = nullptr;
    std::string problem;
    if (sqlite3_open_v2(into.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // A failed open may still return a handle, which carries the message and must be closed.
        problem = copy ? sqlite3_errmsg(copy) : "no room for its copy";
        sqlite3_close(copy);
        return problem;
    }
    // A scratch copy needs no journal of its own, nor syncs: the archive
    // is synced.
    sqlite3_exec(copy, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr,
                 nullptr);
    // The copy's pages go to the disk a step at a time (see WriteBehind).
    const int written = ::open(into.c_str(), O_RDONLY | O_CLOEXEC);
    // A second, read-only descriptor on the copy serves only WriteBehind; if it cannot be opened,
    // the copy goes on without it.
    if (sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main")) {
        int result = SQLITE_OK;
        int busy = 0;
        while (true) {
            if (Cancelled(cancel)) {
                problem = "given up: the station stopped";
                break;
            }
            // Each round first flushes the pages the previous step wrote.
            if (written >= 0) WriteBehind(written, 0, 0);
            result = sqlite3_backup_step(backup, PagesAtATime);
            if (result == SQLITE_DONE) break;
            if (result == SQLITE_BUSY || result == SQLITE_LOCKED) {
                // After more than 500 busy or locked results in all, the copy gives up, and result
                // keeps that code for the message below.
                if (++busy > BusyTries) break;
                std::this_thread::sleep_for(BusyPause);
                continue;
            }
            if (result != SQLITE_OK) break;
        }
        sqlite3_backup_finish(backup);
        // A cancel has already set its own message; otherwise any result but DONE names the
        // failure.
        if (problem.empty() && result != SQLITE_DONE) problem = sqlite3_errstr(result);
    } else {
        problem = sqlite3_errmsg(copy);
    }
    if (sqlite3_close(copy) != SQLITE_OK && problem.empty()) problem = "its copy cannot be closed";
    if (written >= 0) {
        WriteBehind(written, 0, 0);
        ::close(written);
    }
    if (!problem.empty()) return problem;
    return std::nullopt;
}

} // namespace

std::variant<std::string, FileError> WriteSnapshot(BackupSnapshot& snapshot,
                                                   const std::atomic<bool>* cancel) {
    const auto fail = [&](const std::string& path, std::string message) {
        return FileError{path, 0, std::move(message)};
    };
    // A snapshot already written returns its archive again and does nothing else.
    if (snapshot.written_) return snapshot.archive_;
    if (snapshot.history_) {
        const std::string into = snapshot.scratch_ + "history";
        auto* db = static_cast<sqlite3*>(snapshot.history_);
        const std::string source =
            sqlite3_db_filename(db, "main") ? sqlite3_db_filename(db, "main") : "";
        auto problem = CopyHistory(db, into, cancel);
        // The read transaction ends right after the copy, whether it succeeded or not.
        EndHistoryRead(snapshot.history_);
        if (problem) return fail(source.empty() ? into : source, *problem);
        struct stat status {};
        if (::stat(into.c_str(), &status) != 0) return fail(into, SystemError("cannot be read"));
        // The copy becomes a source at historyAt_, with its size read back from the file.
        snapshot.sources_.insert(snapshot.sources_.begin() +
                                     static_cast<std::ptrdiff_t>(snapshot.historyAt_),
                                 BackupSnapshot::Source{BackupMembers::History, into, -1,
                                                        static_cast<uint64_t>(status.st_size),
                                                        snapshot.historyModified_});
    }

    TarArchive::Writer writer(snapshot.partFd_);
    std::string manifest;
    std::vector<char> buffer(Piece);
    // The archive up to synced has already been written out and dropped from the cache.
    off_t synced = 0; // of the archive, see WriteBehind
    for (BackupSnapshot::Source& source : snapshot.sources_) {
        int fd = source.Fd;
        // The journal reuses its kept descriptor; every other source is opened here from its
        // scratch or original path.
        if (fd < 0) fd = ::open(source.Path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return fail(source.Path, SystemError("cannot be read"));
        // Only descriptors opened here are closed; the journal's belongs to the snapshot and
        // closes in its destructor.
        const auto closeOwn = [&] {
            if (source.Fd < 0) ::close(fd);
        };
        if (auto problem = writer.Begin(source.Name, source.Size, source.Modified)) {
            closeOwn();
            return fail(snapshot.part_, *problem);
        }
        Sha256 sum;
        uint64_t at = 0;
        // Exactly Size bytes are taken: a file that has grown since is cut at Size, and one that
        // has shrunk fails as cut short.
        while (at < source.Size) {
            if (Cancelled(cancel)) {
                closeOwn();
                return fail(snapshot.part_, "given up: the station stopped");
            }
            const std::size_t want =
                static_cast<std::size_t>(std::min<uint64_t>(Piece, source.Size - at));
            // pread at an explicit offset leaves the position of the kept journal descriptor
            // alone.
            const ssize_t got = ::pread(fd, buffer.data(), want, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                closeOwn();
                return fail(source.Path, got < 0 ? SystemError("cannot be read")
                                                 : "was cut short while it was copied");
            }
            const std::string_view piece(buffer.data(), static_cast<std::size_t>(got));
            sum.Update(piece);
            if (auto problem = writer.Add(piece)) {
                closeOwn();
                return fail(snapshot.part_, *problem);
            }
            // A copy of the scratch folder is read once: out of the cache.
            if (source.Fd < 0)
                ::posix_fadvise(fd, static_cast<off_t>(at), got, POSIX_FADV_DONTNEED);
            at += static_cast<uint64_t>(got);
            // Example: with synced at 0 and the archive at 9 MiB, 0 to 9 MiB is written out and
            // synced becomes 9 MiB; the next step comes at 17 MiB.
            if (const off_t out = ::lseek(snapshot.partFd_, 0, SEEK_CUR);
                out - synced >= WriteBehindStep) {
                WriteBehind(snapshot.partFd_, synced, out);
                synced = out;
            }
        }
        closeOwn();
        manifest += Sha256::HexOf(sum.Finish()) + "  " + source.Name + "\n";
    }
    // The manifest is the last member, dated with the snapshot's time.
    if (auto problem = writer.Begin(BackupMembers::Manifest, manifest.size(), snapshot.now_))
        return fail(snapshot.part_, *problem);
    if (auto problem = writer.Add(manifest)) return fail(snapshot.part_, *problem);
    if (auto problem = writer.Finish()) return fail(snapshot.part_, *problem);
    // The data is on disk before the rename, so the archive's final name only ever names a whole
    // archive.
    if (::fsync(snapshot.partFd_) != 0)
        return fail(snapshot.part_, SystemError("cannot be written"));
    if (::rename(snapshot.part_.c_str(), snapshot.archive_.c_str()) != 0)
        return fail(snapshot.archive_, SystemError("cannot be written"));
    // Set before the folder sync: the archive is in place even if that sync fails, and a later
    // call returns it at once.
    snapshot.written_ = true;
    if (auto error = SyncFolderOf(snapshot.archive_)) return *error;
    return snapshot.archive_;
}

// Builds the whole archive in memory through TarArchive::Write, with a manifest of the given
// members appended last; the name has no station part.
std::variant<std::string, FileError>
WriteBackup(const std::string& folder, std::vector<ArchiveMember> members, std::time_t now) {
    std::error_code made;
    fs::create_directories(folder, made);
    if (!fs::is_directory(folder))
        return FileError{folder, 0, "cannot be made (" + made.message() + ")"};
    members.push_back({BackupMembers::Manifest, Manifest(members), now});
    const std::string dir = folder.back() == '/' ? folder : folder + "/";
    // Example: if the names for now and now + 1 both exist, the archive is named for now + 2.
    std::string path = dir + BackupFileName(now);
    // Two backups in one second: the later one waits for a name of its own.
    for (std::time_t later = now + 1; fs::exists(path); ++later)
        path = dir + BackupFileName(later);
    const std::string beside = path + PartSuffix;
    // A failed write leaves no ".part" behind.
    if (!WriteFileSynced(beside, TarArchive::Write(members))) {
        const FileError error{beside, 0, SystemError("cannot be written")};
        std::error_code ignored;
        fs::remove(beside, ignored);
        return error;
    }
    if (::rename(beside.c_str(), path.c_str()) != 0)
        return FileError{path, 0, SystemError("cannot be written")};
    if (auto error = SyncFolderOf(path)) return *error;
    return path;
}

namespace {

// A manifest is a line a member: more than this is no manifest of ours.
constexpr std::size_t ManifestLimit = 1 << 20;

} // namespace

// Streams every member except the manifest to sink, summing it on the way, and keeps the manifest
// (at most 1 MiB) apart. The sums are checked against it only after the last member, so the sink
// has received everything by then. Its output counts only when this returns nothing.
std::optional<FileError> ReadBackup(const std::string& archivePath, BackupReadSink& sink) {
    const auto fail = [&](std::string message) {
        return FileError{archivePath, 0, std::move(message)};
    };
    const int fd = ::open(archivePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FileError{archivePath, 0, SystemError("cannot be read"), true};
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    TarArchive::Reader reader(fd);
    std::vector<std::pair<std::string, std::string>> sums; // name, SHA-256, in order
    std::optional<std::string> manifest;
    std::vector<char> buffer(Piece);
    while (true) {
        auto next = reader.Next();
        if (auto* problem = std::get_if<std::string>(&next)) return fail(*problem);
        const auto& header = std::get<std::optional<TarArchive::Reader::Header>>(next);
        if (!header) break;
        const bool isManifest = header->Name == BackupMembers::Manifest;
        // A second manifest, or one over the limit, fails the archive.
        if (isManifest && (manifest || header->Size > ManifestLimit))
            return fail(std::string(BackupMembers::Manifest) + ": not a manifest of ours");
        if (isManifest) manifest.emplace();
        if (!isManifest)
            if (auto problem = sink.Begin(*header)) return fail(*problem);
        Sha256 sum;
        while (true) {
            auto got = reader.Data(buffer.data(), buffer.size());
            if (auto* problem = std::get_if<std::string>(&got)) return fail(*problem);
            const std::string_view piece(buffer.data(), std::get<std::size_t>(got));
            if (piece.empty()) break;
            if (isManifest) {
                manifest->append(piece);
                continue;
            }
            sum.Update(piece);
            if (auto problem = sink.Piece(piece)) return fail(*problem);
        }
        if (isManifest) continue;
        if (auto problem = sink.End()) return fail(*problem);
        sums.emplace_back(header->Name, Sha256::HexOf(sum.Finish()));
    }
    if (!manifest) return fail("no " + std::string(BackupMembers::Manifest));
    std::map<std::string, std::string> listed;
    std::istringstream lines(*manifest);
    for (std::string line; std::getline(lines, line);) {
        // A line must be 64 characters, two spaces and a name of at least one character, so 67
        // characters at least. The hex is not checked as hex; a wrong digit shows as a mismatch
        // below.
        if (line.size() < 67 || line.compare(64, 2, "  ") != 0)
            return fail(std::string(BackupMembers::Manifest) + ": a line that is no checksum");
        listed[line.substr(66)] = line.substr(0, 64);
    }
    for (const auto& [name, hex] : sums) {
        const auto found = listed.find(name);
        if (found == listed.end()) return fail(name + ": not in the manifest");
        if (found->second != hex) return fail(name + ": its checksum does not match (damaged)");
        // Erased once matched, so a member given twice in the archive is not in the manifest the
        // second time.
        listed.erase(found);
    }
    // Names listed for no member: the first in name order is reported.
    if (!listed.empty()) return fail(listed.begin()->first + ": listed but missing");
    return std::nullopt;
}

std::variant<std::vector<ArchiveMember>, FileError> OpenBackup(const std::string& archivePath) {
    // Every member's bytes are held in memory, so the whole archive is in memory at once.
    struct InMemory : BackupReadSink {
        std::vector<ArchiveMember> Members;
        std::optional<std::string> Begin(const TarArchive::Reader::Header& header) override {
            Members.push_back({header.Name, {}, header.Modified});
            return std::nullopt;
        }
        std::optional<std::string> Piece(std::string_view bytes) override {
            Members.back().Bytes.append(bytes);
            return std::nullopt;
        }
        std::optional<std::string> End() override { return std::nullopt; }
    } sink;
    if (auto error = ReadBackup(archivePath, sink)) return *error;
    return std::move(sink.Members);
}

std::variant<std::vector<UnpackedMember>, FileError> UnpackBackup(const std::string& archivePath,
                                                                  const std::string& folder) {
    struct IntoFiles : BackupReadSink {
        std::string Dir;
        std::vector<UnpackedMember> Members;
        int Fd = -1;
        ~IntoFiles() override {
            if (Fd >= 0) ::close(Fd);
        }
        std::optional<std::string> Begin(const TarArchive::Reader::Header& header) override {
            // The member's name is joined to Dir as it stands, with subfolders made as needed.
            const std::string path = Dir + header.Name;
            std::error_code ignored;
            fs::create_directories(fs::path(path).parent_path(), ignored);
            // A name given twice: the second is refused by the manifest.
            Fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
            // O_TRUNC: a name given twice overwrites the first file.
            if (Fd < 0) return header.Name + ": cannot be unpacked (" + std::strerror(errno) + ")";
            Members.push_back({header.Name, path, header.Size, header.Modified});
            return std::nullopt;
        }
        std::optional<std::string> Piece(std::string_view bytes) override {
            while (!bytes.empty()) {
                const ssize_t wrote = ::write(Fd, bytes.data(), bytes.size());
                if (wrote < 0 && errno == EINTR) continue;
                // A write of zero bytes is reported as ENOSPC.
                if (wrote <= 0)
                    return Members.back().Name + ": cannot be unpacked (" +
                           std::strerror(wrote < 0 ? errno : ENOSPC) + ")";
                bytes.remove_prefix(static_cast<std::size_t>(wrote));
            }
            return std::nullopt;
        }
        std::optional<std::string> End() override {
            // Each member is synced and closed as it ends; the descriptor is closed even when the
            // sync failed.
            const bool synced = ::fsync(Fd) == 0;
            const bool closed = ::close(Fd) == 0;
            Fd = -1;
            if (!synced || !closed)
                return Members.back().Name + ": cannot be unpacked (" + std::strerror(errno) + ")";
            return std::nullopt;
        }
    } sink;
    sink.Dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    if (auto error = ReadBackup(archivePath, sink)) return *error;
    return std::move(sink.Members);
}

// Compares in 1 MiB pieces, so files of different length show as different read counts; either
// file failing to open gives false.
bool SameBytes(const std::string& a, const std::string& b) {
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    if (!first || !second) return false;
    std::vector<char> one(Piece), two(Piece);
    while (true) {
        first.read(one.data(), static_cast<std::streamsize>(one.size()));
        second.read(two.data(), static_cast<std::streamsize>(two.size()));
        if (first.gcount() != second.gcount()) return false;
        if (first.gcount() == 0) return true;
        if (std::memcmp(one.data(), two.data(), static_cast<std::size_t>(first.gcount())) != 0)
            return false;
    }
}

std::optional<FileError> CopyWholeFile(const std::string& from, const std::string& to) {
    return CopyFile(from, to);
}

// In-memory members are written under "members/" in the scratch folder, then checked as unpacked
// ones, with "check/" for the table's copies. A member that cannot be written stops everything
// before any check.
std::vector<std::string> CheckBackupMembers(const std::vector<ArchiveMember>& members,
                                            const std::string& scratchFolder,
                                            std::vector<std::string>* logFlags) {
    std::vector<std::string> problems;
    std::vector<UnpackedMember> unpacked;
    const std::string dir = scratchFolder.back() == '/' ? scratchFolder : scratchFolder + "/";
    for (const ArchiveMember& member : members) {
        const fs::path path = dir + "members/" + member.Name;
        std::error_code ignored;
        fs::create_directories(path.parent_path(), ignored);
        if (!WriteFileSynced(path.string(), member.Bytes))
            problems.push_back(member.Name + ": cannot be unpacked to check it");
        unpacked.push_back({member.Name, path.string(), member.Bytes.size(), member.Modified});
    }
    if (!problems.empty()) return problems;
    return CheckUnpackedMembers(unpacked, dir + "check/", logFlags);
}

std::vector<std::string> CheckUnpackedMembers(const std::vector<UnpackedMember>& members,
                                              const std::string& scratchFolder,
                                              std::vector<std::string>* logFlags) {
    std::vector<std::string> problems;
    const std::string dir = scratchFolder.back() == '/' ? scratchFolder : scratchFolder + "/";
    const auto tell = [&](const std::string& name, const std::string& problem) {
        problems.push_back(name + ": " + problem);
    };
    // The table and its companions are opened from copies: opening may
    // write (a note in the journal, a repair).
    std::map<std::string, std::string> copies;
    // Every articles member (table, index and journal alike) is copied into one folder under its
    // own name, so the copies sit beside one another as in the archive.
    for (const UnpackedMember& member : members) {
        if (member.Name.rfind(BackupMembers::ArticlesPrefix, 0) != 0) continue;
        const std::string copy = dir + member.Name;
        std::error_code ignored;
        fs::create_directories(fs::path(copy).parent_path(), ignored);
        // Removed first, because CopyFile refuses a target that exists.
        fs::remove(copy, ignored);
        if (CopyFile(member.Path, copy))
            problems.push_back(member.Name + ": cannot be unpacked to check it");
        copies[member.Name] = copy;
    }
    if (!problems.empty()) return problems;
    // Only .dbf tables, .dat files, the audit log and the history are checked; any other member
    // passes as it is.
    for (const UnpackedMember& member : members) {
        const std::string extension = Lower(fs::path(member.Name).extension().string());
        if (member.Name.rfind(BackupMembers::ArticlesPrefix, 0) == 0 && extension == ".dbf") {
            // Opened as the station opens it: header, fields, the journal's
            // repairs (on the copy).
            auto table = ArticleTable::Open(copies[member.Name]);
            if (auto* error = std::get_if<FileError>(&table)) tell(member.Name, error->Message);
        } else if (member.Name.rfind(BackupMembers::ConfigPrefix, 0) == 0 && extension == ".dat") {
            auto image = std::make_unique<EcrConfigImage>();
            // Configuration files are parsed from the unpacked file directly, not from a copy.
            if (auto error = ReadDataFile(member.Path, *image))
                tell(member.Name,
                     error->Line > 0 ? "line " + std::to_string(error->Line) + ": " + error->Message
                                     : error->Message);
        } else if (member.Name == AuditLog::FileName) {
            // Verified without a known newest hash, so a log cut after its last entry is not
            // caught here.
            auto verdict = AuditLog(member.Path).Verify();
            if (auto* error = std::get_if<FileError>(&verdict))
                tell(member.Name, error->Message);
            else if (const auto& v = std::get<AuditVerdict>(verdict); !v.Holds) {
                const std::string problem =
                    "line " + std::to_string(v.FirstBadLine) + " does not follow: " + v.Reason;
                // With logFlags, a broken chain is set apart from the problems instead of failing
                // the check.
                if (logFlags)
                    logFlags->push_back(member.Name + ": " + problem);
                else
                    tell(member.Name, problem);
            }
        } else if (member.Name == BackupMembers::History) {
            for (const std::string& problem : CheckDatabase(member.Path))
                tell(member.Name, problem);
        }
        // "Default.txt" always opens: a line the station cannot use keeps
        // its start value, as at any start.
    }
    return problems;
}
