/*
 * Collects a programming file's lines in order. Only lines added with Add raise the running total,
 * so each section entry's EndLine counts progress lines only.
 */
#include "image/programming/ProgrammingFile.h"

void ProgrammingFile::Add(EcrRecord line) {
    lines_.push_back(std::move(line));
    ++lineTotal_;
}

void ProgrammingFile::AddUncounted(EcrRecord line) {
    lines_.push_back(std::move(line));
}

void ProgrammingFile::EndSection(std::string caption) {
    // A section ended with no counted lines since the previous one gets the same EndLine as that
    // one.
    sections_.push_back({std::move(caption), lineTotal_});
}

std::string ProgrammingFile::Text() const {
    std::string text;
    for (const EcrRecord& line : lines_) {
        text += line;
        text += "\r\n";
    }
    return text;
}
