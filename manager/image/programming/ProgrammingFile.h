#pragma once

#include "image/EcrRecord.h"

#include <cstdint>
#include <string>
#include <vector>

// One entry of the section table: what the progress display calls the lines
// up to EndLine (a running count over the whole file).
struct ProgSectionEntry {
    std::string Caption;
    int32_t EndLine = 0;

    bool operator==(const ProgSectionEntry&) const = default;
};

// The lines of one programming command as the encoders write them, with the
// section table the player shows progress by. The opening and closing lines
// frame the file but do not count as progress.
class ProgrammingFile {
  public:
    // A line that counts in `ProgLineTotal`.
    void Add(EcrRecord line);
    // The opening or the closing line.
    void AddUncounted(EcrRecord line);
    // Closes the current section entry at the lines counted so far.
    void EndSection(std::string caption);

    const std::vector<EcrRecord>& Lines() const { return lines_; }
    const std::vector<ProgSectionEntry>& Sections() const { return sections_; }
    int32_t ProgLineTotal() const { return lineTotal_; }
    // The file's text: every line ended by CR LF.
    std::string Text() const;

  private:
    std::vector<EcrRecord> lines_;
    std::vector<ProgSectionEntry> sections_;
    int32_t lineTotal_ = 0;
};
