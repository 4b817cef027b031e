/*
 * Joins file, a line above zero and message, leaving out absent parts.
 */
#include "common/FileError.h"

std::string FileError::Describe() const {
    std::string text = File;
    if (Line > 0) text += ", line " + std::to_string(Line);
    if (!text.empty()) text += ": ";
    return text + Message;
}
