/*
 * Writes one PLU section into the shared ProgrammingFile, counting every line through Write. The
 * header and start line are written only on the first Send. Passed-over PLUs are held as a gap
 * count until the next Send, and the section is closed with the total key on Finish or after
 * GapLimit gaps.
 */
#include "image/programming/SectionWalk.h"

SectionWalk::SectionWalk(ProgrammingFile& file, SectionCode code, std::string password,
                         char totalKey)
    : file_(file), code_(code), password_(std::move(password)), totalKey_(totalKey) {}

void SectionWalk::Write(EcrRecord line) {
    file_.Add(std::move(line));
    ++linesWritten_;
}

void SectionWalk::Send(int plu, EcrRecord value) {
    if (!open_) {
        Write(SectionHeader(code_, password_));
        Write(StartLine(plu));
        open_ = true;
        gap_ = 0;
    }
    // Three PLUs passed over and then one sent writes three gap lines before its value; gaps
    // pending at a close are dropped.
    for (; gap_ > 0; --gap_)
        Write(GapLine());
    Write(std::move(value));
}

void SectionWalk::PassOver() {
    if (!open_) return;
    if (++gap_ >= GapLimit) Close();
}

void SectionWalk::Finish() {
    if (open_) Close();
}

void SectionWalk::Close() {
    Write(SectionEnd(totalKey_, true));
    open_ = false;
    gap_ = 0;
}
