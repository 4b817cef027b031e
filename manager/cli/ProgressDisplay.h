#pragma once

#include <chrono>
#include <cstdio>
#include <string>

class Station;

// The window's progress bars and titles on standard error. On a terminal one
// line is redrawn in place (section caption, the line or block count, the
// percentage); into a file or a pipe only each new section caption is
// written, once, so that logs stay short.
class ProgressDisplay {
  public:
    ProgressDisplay(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}

    // Looks at the station's progress after a step and shows what changed.
    void Update(const Station& station);
    // Takes the progress line off the terminal, before a message is printed
    // or the program ends.
    void Clear();

    // The one line as a terminal shows it.
    static std::string Line(const Station& station);

  private:
    std::FILE* out_;
    bool terminal_;
    bool drawn_ = false;
    std::string lastLine_;
    std::string lastTitle_;
    std::chrono::steady_clock::time_point lastDraw_{};
};
