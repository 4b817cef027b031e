#include "backup/BackupArchive.h"

#include "articles/ArticleTable.h"
#include "audit/AuditLog.h"
#include "audit/Sha256.h"
#include "backup/SqliteCopy.h"
#include "common/FolderSync.h"
#include "common/WholeFile.h"
#include "files/DataFileReader.h"
#include "files/StartupDefaults.h"
#include "image/EcrConfigImage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The data folder's own files that a station restored from the archive
// needs; those missing are left out. The history database is copied on its
// own, through SQLite.
constexpr const char* DataFolderFiles[] = {
    "Default.txt", "Ports.txt",   "Captions.txt", "Keyboard.txt",  "Font.ini",
    "Window.ini",  "ecrprog.chr", "ecrprog.mem",  "Scontrino.txt", AuditLog::FileName};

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

// A file into the members when it exists; an error when it exists and
// cannot be read.
std::optional<FileError> AddIfPresent(std::vector<ArchiveMember>& members, const std::string& path,
                                      const std::string& name) {
    if (!fs::is_regular_file(path)) return std::nullopt;
    auto content = ReadWholeFile(path);
    if (auto* error = std::get_if<FileError>(&content)) return *error;
    members.push_back({name, std::move(std::get<std::string>(content)), Modified(path)});
    return std::nullopt;
}

// The production index beside the table: the same name with .mdx, in
// either case.
std::string MdxBeside(const std::string& tablePath) {
    const fs::path table(tablePath);
    for (const char* extension : {".mdx", ".MDX"}) {
        fs::path mdx = table;
        mdx.replace_extension(extension);
        if (fs::is_regular_file(mdx)) return mdx.string();
    }
    return {};
}

std::string Manifest(const std::vector<ArchiveMember>& members) {
    std::string text;
    for (const ArchiveMember& member : members)
        text += Sha256::Hex(member.Bytes) + "  " + member.Name + "\n";
    return text;
}

bool WriteFileSynced(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
    if (fd < 0) return false;
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        ok = wrote > 0;
        if (ok) done += static_cast<std::size_t>(wrote);
    }
    ok = ok && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace

BackupPlan PlanBackup(const std::string& dataFolder) {
    BackupPlan plan;
    plan.DataFolder = dataFolder;
    StartupDefaults defaults = StartupDefaults::ForProgramDirectory(dataFolder);
    auto image = std::make_unique<EcrConfigImage>();
    ReadDefaults(defaults, *image);
    plan.TablePath = defaults.ArticleTablePath();
    if (!plan.TablePath.empty()) plan.JournalPath = plan.TablePath + ".journal";
    plan.ConfigFolder = defaults.configDir;
    return plan;
}

BackupPlan PlanBackupOfOpenTable(const std::string& dataFolder, const std::string& tablePath,
                                 const std::string& journalPath) {
    BackupPlan plan = PlanBackup(dataFolder);
    plan.TablePath = tablePath;
    plan.JournalPath = journalPath;
    return plan;
}

BackupPlan PlanBackupOf(const std::string& dataFolder, const ArticleTable* table) {
    return table ? PlanBackupOfOpenTable(dataFolder, table->Path(), table->Journal().Path())
                 : PlanBackup(dataFolder);
}

TableCopy CopyTableFiles(const BackupPlan& plan, TableHold hold) {
    TableCopy copy;
    if (plan.TablePath.empty()) return copy;
    int fd = -1;
    if (hold == TableHold::TakeLock) {
        fd = ::open(plan.TablePath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            copy.Error = FileError{plan.TablePath, 0,
                                   "cannot be read (" + std::string(std::strerror(errno)) + ")"};
            return copy;
        }
        // Shared: a station that opens the table meanwhile is refused for
        // the copy's length; one that has it open refuses the copy.
        if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
            ::close(fd);
            copy.HeldElsewhere = true;
            return copy;
        }
    }
    const std::string name = fs::path(plan.TablePath).filename().string();
    std::optional<FileError> error =
        AddIfPresent(copy.Members, plan.TablePath, BackupMembers::ArticlesPrefix + name);
    if (!error && copy.Members.empty()) error = FileError{plan.TablePath, 0, "is missing", true};
    if (const std::string mdx = MdxBeside(plan.TablePath); !error && !mdx.empty())
        error = AddIfPresent(copy.Members, mdx,
                             BackupMembers::ArticlesPrefix + fs::path(mdx).filename().string());
    if (!error)
        error = AddIfPresent(copy.Members, plan.JournalPath,
                             BackupMembers::ArticlesPrefix + name + ".journal");
    if (fd >= 0) ::close(fd);
    copy.Error = error;
    return copy;
}

std::variant<std::vector<ArchiveMember>, FileError> CopyStationFiles(const BackupPlan& plan) {
    std::vector<ArchiveMember> members;
    for (const char* file : DataFolderFiles)
        if (auto error = AddIfPresent(members, plan.DataFolder + file, file)) return *error;
    const std::string history = plan.DataFolder + BackupMembers::History;
    if (fs::is_regular_file(history)) {
        auto snapshot = SnapshotDatabase(history);
        if (auto* error = std::get_if<FileError>(&snapshot)) return *error;
        members.push_back({BackupMembers::History, std::move(std::get<std::string>(snapshot)),
                           Modified(history)});
    }
    if (!plan.ConfigFolder.empty() && fs::is_directory(plan.ConfigFolder)) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(plan.ConfigFolder)) {
            const std::string extension = Lower(entry.path().extension().string());
            if (entry.is_regular_file() && (extension == ".dat" || extension == ".inv"))
                names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        const std::string folder =
            plan.ConfigFolder.back() == '/' ? plan.ConfigFolder : plan.ConfigFolder + "/";
        for (const std::string& name : names)
            if (TarArchive::SafeName(BackupMembers::ConfigPrefix + name))
                if (auto error =
                        AddIfPresent(members, folder + name, BackupMembers::ConfigPrefix + name))
                    return *error;
    }
    return members;
}

std::string BackupFileName(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string(NamePrefix) + stamp + NameSuffix;
}

std::optional<std::time_t> BackupTime(const std::string& fileName) {
    const std::string prefix = NamePrefix, suffix = NameSuffix;
    if (fileName.size() != prefix.size() + 15 + suffix.size() ||
        fileName.compare(0, prefix.size(), prefix) != 0 ||
        fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    std::tm local{};
    std::istringstream stamp(fileName.substr(prefix.size(), 15));
    stamp >> std::get_time(&local, "%Y%m%d-%H%M%S");
    if (stamp.fail()) return std::nullopt;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

std::variant<std::string, FileError>
WriteBackup(const std::string& folder, std::vector<ArchiveMember> members, std::time_t now) {
    std::error_code made;
    fs::create_directories(folder, made);
    if (!fs::is_directory(folder))
        return FileError{folder, 0, "cannot be made (" + made.message() + ")"};
    members.push_back({BackupMembers::Manifest, Manifest(members), now});
    const std::string dir = folder.back() == '/' ? folder : folder + "/";
    std::string path = dir + BackupFileName(now);
    // Two backups in one second: the later one waits for a name of its own.
    for (std::time_t later = now + 1; fs::exists(path); ++later)
        path = dir + BackupFileName(later);
    const std::string beside = path + ".part";
    if (!WriteFileSynced(beside, TarArchive::Write(members))) {
        const FileError error{beside, 0,
                              "cannot be written (" + std::string(std::strerror(errno)) + ")"};
        std::error_code ignored;
        fs::remove(beside, ignored);
        return error;
    }
    if (::rename(beside.c_str(), path.c_str()) != 0)
        return FileError{path, 0, "cannot be written (" + std::string(std::strerror(errno)) + ")"};
    if (auto error = SyncFolderOf(path)) return *error;
    return path;
}

std::variant<std::vector<ArchiveMember>, FileError> OpenBackup(const std::string& archivePath) {
    const auto fail = [&](std::string message) {
        return FileError{archivePath, 0, std::move(message)};
    };
    auto bytes = ReadWholeFile(archivePath);
    if (auto* error = std::get_if<FileError>(&bytes)) return *error;
    auto read = TarArchive::Read(std::get<std::string>(bytes));
    if (auto* problem = std::get_if<std::string>(&read)) return fail(*problem);
    auto members = std::get<std::vector<ArchiveMember>>(std::move(read));
    const auto manifest = std::find_if(members.begin(), members.end(), [](const ArchiveMember& m) {
        return m.Name == BackupMembers::Manifest;
    });
    if (manifest == members.end()) return fail("no " + std::string(BackupMembers::Manifest));
    std::map<std::string, std::string> listed;
    std::istringstream lines(manifest->Bytes);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 67 || line.compare(64, 2, "  ") != 0)
            return fail(std::string(BackupMembers::Manifest) + ": a line that is no checksum");
        listed[line.substr(66)] = line.substr(0, 64);
    }
    members.erase(manifest);
    for (const ArchiveMember& member : members) {
        const auto found = listed.find(member.Name);
        if (found == listed.end()) return fail(member.Name + ": not in the manifest");
        if (found->second != Sha256::Hex(member.Bytes))
            return fail(member.Name + ": its checksum does not match (damaged)");
        listed.erase(found);
    }
    if (!listed.empty()) return fail(listed.begin()->first + ": listed but missing");
    return members;
}

std::vector<std::string> CheckBackupMembers(const std::vector<ArchiveMember>& members,
                                            const std::string& scratchFolder,
                                            std::vector<std::string>* logFlags) {
    std::vector<std::string> problems;
    const std::string dir = scratchFolder.back() == '/' ? scratchFolder : scratchFolder + "/";
    for (const ArchiveMember& member : members) {
        const fs::path path = dir + member.Name;
        std::error_code ignored;
        fs::create_directories(path.parent_path(), ignored);
        if (!WriteFileSynced(path.string(), member.Bytes))
            problems.push_back(member.Name + ": cannot be unpacked to check it");
    }
    if (!problems.empty()) return problems;
    const auto tell = [&](const std::string& name, const std::string& problem) {
        problems.push_back(name + ": " + problem);
    };
    for (const ArchiveMember& member : members) {
        const std::string path = dir + member.Name;
        const std::string extension = Lower(fs::path(member.Name).extension().string());
        if (member.Name.rfind(BackupMembers::ArticlesPrefix, 0) == 0 && extension == ".dbf") {
            // Opened as the station opens it: header, fields, the journal's
            // repairs (on the scratch copy).
            auto table = ArticleTable::Open(path);
            if (auto* error = std::get_if<FileError>(&table)) tell(member.Name, error->Message);
        } else if (member.Name.rfind(BackupMembers::ConfigPrefix, 0) == 0 && extension == ".dat") {
            auto image = std::make_unique<EcrConfigImage>();
            if (auto error = ReadDataFile(path, *image))
                tell(member.Name,
                     error->Line > 0 ? "line " + std::to_string(error->Line) + ": " + error->Message
                                     : error->Message);
        } else if (member.Name == AuditLog::FileName) {
            auto verdict = AuditLog(path).Verify();
            if (auto* error = std::get_if<FileError>(&verdict))
                tell(member.Name, error->Message);
            else if (const auto& v = std::get<AuditVerdict>(verdict); !v.Holds) {
                const std::string problem =
                    "line " + std::to_string(v.FirstBadLine) + " does not follow: " + v.Reason;
                if (logFlags)
                    logFlags->push_back(member.Name + ": " + problem);
                else
                    tell(member.Name, problem);
            }
        } else if (member.Name == BackupMembers::History) {
            for (const std::string& problem : CheckDatabase(path))
                tell(member.Name, problem);
        }
        // "Default.txt" always opens: a line the station cannot use keeps
        // its start value, as at any start.
    }
    return problems;
}
