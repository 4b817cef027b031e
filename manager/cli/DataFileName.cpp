/*
 * Turns a command-line file name into an absolute path, and appends ".dat" when its last path part
 * contains no dot.
 */
#include "cli/DataFileName.h"

#include <filesystem>

std::string DataFileName(const std::string& given) {
    std::filesystem::path path = std::filesystem::absolute(given);
    if (path.filename().string().find('.') == std::string::npos) path += ".dat";
    return path.string();
}
