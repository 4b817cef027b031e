#include "startup/InstallLayout.h"

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

std::string WithSlash(std::string dir) {
    if (dir.empty()) dir = ".";
    if (dir.back() != '/') dir += '/';
    return dir;
}

// PREFIX/share/vemo for a program in PREFIX/bin (or any other folder of PREFIX).
fs::path InstalledShareFolder(const std::string& programDir) {
    fs::path dir(programDir);
    // "/usr/bin/" names the same folder as "/usr/bin", whose parent is "/usr".
    if (!dir.has_filename()) dir = dir.parent_path();
    return dir.parent_path() / "share" / "vemo";
}

} // namespace

std::string ProgramFolder(const char* argv0) {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) self = fs::absolute(argv0 != nullptr ? argv0 : "", error);
    return WithSlash(self.parent_path().string());
}

bool IsInstalledProgram(const std::string& programDir) {
    std::error_code error;
    return fs::is_directory(InstalledShareFolder(programDir), error);
}

std::string ShippedFolder(const std::string& programDir) {
    if (IsInstalledProgram(programDir)) return WithSlash(InstalledShareFolder(programDir).string());
    return WithSlash(programDir);
}
