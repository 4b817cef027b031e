#pragma once

#include "image/ProgrammingLines.h"
#include "image/programming/ProgrammingFile.h"

#include <string>

// Walks one PLU section in PLU order, sending only some PLUs. A section is
// opened at the first PLU sent (header, then the start line with that PLU's
// number); PLUs passed over while it is open become gap lines ("=" alone,
// the register leaves that PLU as it is) once a later PLU is sent; after
// six PLUs passed over in a row the section is closed, since reopening it
// costs less than the gaps would.
class SectionWalk {
  public:
    static constexpr int GapLimit = 6;

    SectionWalk(ProgrammingFile& file, SectionCode code, std::string password, char totalKey);

    void Send(int plu, EcrRecord value);
    // Every PLU that is not sent passes here, whatever the reason: once the
    // section is open, the register counts it.
    void PassOver();
    // Closes the section if it is open.
    void Finish();

    int LinesWritten() const { return linesWritten_; }

  private:
    void Write(EcrRecord line);
    void Close();

    ProgrammingFile& file_;
    SectionCode code_;
    std::string password_;
    char totalKey_;
    bool open_ = false;
    int gap_ = 0;
    int linesWritten_ = 0;
};
