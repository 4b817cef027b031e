#include "backup/BackupRestore.h"

#include "backup/BackupArchive.h"
#include "common/FolderSync.h"
#include "files/StartupDefaults.h"
#include "image/EcrConfigImage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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

} // namespace

std::variant<std::vector<std::string>, FileError> VerifyBackup(const std::string& archivePath) {
    auto opened = OpenBackup(archivePath);
    if (auto* error = std::get_if<FileError>(&opened)) return *error;
    ScratchFolder scratch(WithSlash(fs::temp_directory_path().string()));
    if (scratch.Path().empty())
        return FileError{archivePath, 0, "no scratch folder to check it in"};
    return CheckBackupMembers(std::get<std::vector<ArchiveMember>>(opened), scratch.Path());
}

std::variant<RestoreResult, FileError> RestoreBackup(const std::string& archivePath,
                                                     const std::string& dataFolder) {
    const std::string data = WithSlash(dataFolder);
    auto opened = OpenBackup(archivePath);
    if (auto* error = std::get_if<FileError>(&opened)) return *error;
    const auto& members = std::get<std::vector<ArchiveMember>>(opened);
    // Checked inside the data folder, so that the files are renamed into
    // place on the same file system.
    ScratchFolder scratch(data);
    if (scratch.Path().empty())
        return FileError{data, 0, "cannot be written (" + std::string(std::strerror(errno)) + ")"};
    if (auto problems = CheckBackupMembers(members, scratch.Path()); !problems.empty())
        return FileError{archivePath, 0, problems.front()};
    // The check opened the table, which may have noted itself in the
    // journal's copy: the files to put in place are the archive's own.
    ScratchFolder unpacked(data);
    RestoreResult result;
    for (const ArchiveMember& member : members) {
        const std::string target = data + member.Name;
        if (member.Name.rfind(BackupMembers::ArticlesPrefix, 0) == 0 && HeldByAStation(target))
            return FileError{target, 0, "is open in a running station: stop it first"};
    }
    std::vector<std::pair<std::string, std::string>> moves;
    for (const ArchiveMember& member : members) {
        const std::string staged = unpacked.Path() + member.Name;
        std::error_code ignored;
        fs::create_directories(fs::path(staged).parent_path(), ignored);
        const int fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
        bool written = fd >= 0 && ::write(fd, member.Bytes.data(), member.Bytes.size()) ==
                                      static_cast<ssize_t>(member.Bytes.size());
        written = fd >= 0 && ::fsync(fd) == 0 && written;
        if (fd >= 0) ::close(fd);
        if (!written) return FileError{staged, 0, "cannot be written"};
        moves.emplace_back(staged, data + member.Name);
    }
    for (const auto& [from, to] : moves) {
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
    StartupDefaults defaults = StartupDefaults::ForProgramDirectory(data);
    auto image = std::make_unique<EcrConfigImage>();
    ReadDefaults(defaults, *image);
    if (!result.TablePath.empty()) {
        defaults.articleDir = data + BackupMembers::ArticlesPrefix;
        defaults.articleTable = fs::path(result.TablePath).filename().string();
    }
    if (fs::is_directory(data + BackupMembers::ConfigPrefix))
        defaults.configDir = data + BackupMembers::ConfigPrefix;
    if (auto error = WriteDefaults(defaults, *image)) return *error;
    return result;
}
