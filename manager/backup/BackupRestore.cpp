#include "backup/BackupRestore.h"

#include "backup/BackupArchive.h"
#include "common/FolderSync.h"
#include "common/StationPresence.h"
#include "files/StartupDefaults.h"
#include "image/EcrConfigImage.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A scratch folder that goes when done.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& inside) {
        std::string pattern = inside + ".vemo-check-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern + "/";
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

std::string WithSlash(const std::string& folder) {
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// Whether a running station holds the table at path.
bool HeldByAStation(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

std::optional<FileError> PutInPlace(const std::string& from, const std::string& to) {
    std::error_code made;
    fs::create_directories(fs::path(to).parent_path(), made);
    if (::rename(from.c_str(), to.c_str()) != 0)
        return FileError{to, 0, "cannot be written (" + std::string(std::strerror(errno)) + ")"};
    return SyncFolderOf(to);
}

// "20261213-120000": the folder replaced files go to.
std::string StampOf(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file of the folder holds data the archive does not: it differs from the
// member and was changed after the member's copy was taken.
bool NewerThan(const std::string& path, const UnpackedMember& member) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return false;
    const auto written = fs::last_write_time(path, error);
    if (error) return false;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::file_clock::to_sys(written).time_since_epoch())
                             .count();
    if (seconds < member.Modified) return false;
    return !SameBytes(path, member.Path);
}

// A write-ahead log beside a member's file that holds commits written after
// the member's copy was taken.
bool LogNewerThan(const std::string& path, const UnpackedMember& member) {
    std::error_code error;
    if (!fs::is_regular_file(path, error) || fs::file_size(path, error) == 0 || error) return false;
    const auto written = fs::last_write_time(path, error);
    if (error) return false;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::file_clock::to_sys(written).time_since_epoch())
                             .count();
    return seconds >= member.Modified;
}

} // namespace

std::variant<std::vector<std::string>, FileError> VerifyBackup(const std::string& archivePath,
                                                               std::vector<std::string>* logFlags) {
    ScratchFolder scratch(WithSlash(fs::temp_directory_path().string()));
    if (scratch.Path().empty())
        return FileError{archivePath, 0, "no scratch folder to check it in"};
    auto unpacked = UnpackBackup(archivePath, scratch.Path() + "members/");
    if (auto* error = std::get_if<FileError>(&unpacked)) return *error;
    return CheckUnpackedMembers(std::get<std::vector<UnpackedMember>>(unpacked),
                                scratch.Path() + "check/", logFlags);
}

std::variant<RestoreResult, FileError> RestoreBackup(const std::string& archivePath,
                                                     const std::string& dataFolder,
                                                     const RestoreOptions& options) {
    const std::string data = WithSlash(dataFolder);
    // A station running on the folder would go on writing its table, its
    // history and its log under the restored ones.
    if (StationPresence::StationRunsOn(data))
        return FileError{data, 0, "a station is running on this folder: stop it first"};
    // Unpacked inside the data folder, so that the files are renamed into
    // place on the same file system; checked there (the table on a copy).
    ScratchFolder unpacked(data);
    if (unpacked.Path().empty())
        return FileError{data, 0, "cannot be written (" + std::string(std::strerror(errno)) + ")"};
    auto opened = UnpackBackup(archivePath, unpacked.Path() + "members/");
    if (auto* error = std::get_if<FileError>(&opened)) return *error;
    const auto& members = std::get<std::vector<UnpackedMember>>(opened);
    RestoreResult result;
    if (auto problems = CheckUnpackedMembers(members, unpacked.Path() + "check/", &result.LogFlags);
        !problems.empty())
        return FileError{archivePath, 0, problems.front()};
    // The table the folder's station sells from, wherever it is, and the
    // one the archive puts in place.
    StartupDefaults defaults = StartupDefaults::ForProgramDirectory(data);
    auto image = std::make_unique<EcrConfigImage>();
    const bool hadDefaults = fs::exists(data + "Default.txt");
    if (hadDefaults) ReadDefaults(defaults, *image);
    const std::string formerTable = hadDefaults ? defaults.ArticleTablePath() : std::string();
    if (!formerTable.empty() && HeldByAStation(formerTable))
        return FileError{formerTable, 0, "is open in a running station: stop it first"};
    for (const UnpackedMember& member : members) {
        const std::string target = data + member.Name;
        if (member.Name.rfind(BackupMembers::ArticlesPrefix, 0) == 0 && HeldByAStation(target))
            return FileError{target, 0, "is open in a running station: stop it first"};
    }
    if (!options.Force)
        for (const UnpackedMember& member : members) {
            if (member.Name == "Default.txt") continue;
            std::string newer;
            if (NewerThan(data + member.Name, member)) newer = data + member.Name;
            // A database's write-ahead log holds commits its file may not
            // have yet (the station was stopped without folding them in).
            else if (LogNewerThan(data + member.Name + "-wal", member))
                newer = data + member.Name + "-wal";
            if (!newer.empty())
                return FileError{newer, 0,
                                 "holds data newer than the archive's: restore with --force to "
                                 "replace it (the files replaced are kept aside)"};
        }
    std::vector<std::pair<std::string, std::string>> moves;
    for (const UnpackedMember& member : members)
        moves.emplace_back(member.Path, data + member.Name);
    // Every file replaced goes aside first, "Default.txt" too: nothing the
    // folder held is lost, and the log names it.
    const std::string aside =
        data + "replaced-" + StampOf(options.Now ? options.Now : std::time(nullptr)) + "/";
    const auto putAside = [&](const std::string& target) -> std::optional<FileError> {
        std::error_code error;
        if (!fs::exists(target, error)) return std::nullopt;
        const std::string name = target.substr(data.size());
        if (auto error = PutInPlace(target, aside + name)) return error;
        result.Replaced.push_back(name);
        result.AsideFolder = aside;
        return std::nullopt;
    };
    for (const auto& [from, to] : moves) {
        std::error_code error;
        if (fs::is_regular_file(to, error) && !SameBytes(to, from))
            if (auto failed = putAside(to)) return *failed;
        // The write-ahead log and its index beside a database belong to the
        // file being replaced: left, SQLite would replay the log's pages
        // onto the restored file (the station keeps them when it closes).
        for (const char* part : {"-wal", "-shm"})
            if (auto failed = putAside(to + part)) return *failed;
        if (auto error = PutInPlace(from, to)) return *error;
        result.Files.push_back(to);
        const std::string name = to.substr(data.size());
        if (name.rfind(BackupMembers::ArticlesPrefix, 0) == 0 &&
            fs::path(name).extension().string().size() == 4 &&
            (fs::path(name).extension() == ".dbf" || fs::path(name).extension() == ".DBF"))
            result.TablePath = to;
    }
    // "Default.txt" names the restored table and data files where they now
    // are; its other lines stay as they were.
    const std::string formerDefaults = ReadFile(data + "Default.txt").value_or("");
    defaults = StartupDefaults::ForProgramDirectory(data);
    image = std::make_unique<EcrConfigImage>();
    ReadDefaults(defaults, *image);
    if (!result.TablePath.empty()) {
        defaults.articleDir = data + BackupMembers::ArticlesPrefix;
        defaults.articleTable = fs::path(result.TablePath).filename().string();
    }
    // The data files are the archive's, or none: a folder of the station the
    // archive did not come from is not kept.
    defaults.configDir = fs::is_directory(data + BackupMembers::ConfigPrefix)
                             ? data + BackupMembers::ConfigPrefix
                             : data;
    const bool defaultsInArchive =
        std::any_of(members.begin(), members.end(),
                    [](const UnpackedMember& member) { return member.Name == "Default.txt"; });
    if (!formerDefaults.empty() && !defaultsInArchive) {
        // Not in the archive: the folder's own, kept aside before it changes.
        std::error_code ignored;
        fs::create_directories(aside, ignored);
        std::ofstream(aside + "Default.txt", std::ios::binary) << formerDefaults;
        result.Replaced.push_back("Default.txt");
        result.AsideFolder = aside;
    }
    if (auto error = WriteDefaults(defaults, *image)) return *error;
    if (!formerTable.empty() && formerTable != defaults.ArticleTablePath())
        result.FormerTable = formerTable;
    return result;
}
