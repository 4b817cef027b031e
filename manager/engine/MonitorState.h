#pragma once

#include "engine/MonitorLine.h"

#include <array>
#include <cstdint>
#include <string>

// The value lines of the "RS232 Monitor" tab, as the window shows them.
class MonitorState {
  public:
    static constexpr int LineCount = 10;

    const std::string& Line(MonitorLine line) const;
    void SetLine(MonitorLine line, std::string text);

    // Grows whenever a line changes.
    uint64_t Revision() const { return revision_; }

  private:
    std::array<std::string, LineCount + 1> lines_;
    uint64_t revision_ = 0;
};
