/*
 * Writes the programming file whole, then reads it back and splits it into records, so the lines
 * sent are the ones on disk.
 */
#include "engine/programming/ProgramFileStore.h"

#include "common/WholeFile.h"
#include "files/AtomicFileWriter.h"

std::variant<std::vector<EcrRecord>, FileError> StoreProgrammingFile(const std::string& path,
                                                                     const ProgrammingFile& file) {
    if (auto error = WriteFileWhole(path, file.Text())) return *error;
    auto read = ReadWholeFile(path);
    if (auto* error = std::get_if<FileError>(&read)) return *error;
    const std::string& text = std::get<std::string>(read);
    std::vector<EcrRecord> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // A CR before the LF is dropped; a final newline adds no empty record, since the loop
        // stops at the text's end.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > MaxEcrRecordLength) line.resize(MaxEcrRecordLength);
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}
