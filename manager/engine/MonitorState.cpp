/*
 * Lines sit at their enum numbers, leaving slot 0 unused; the revision grows only when a new text
 * differs from the held one.
 */
#include "engine/MonitorState.h"

const std::string& MonitorState::Line(MonitorLine line) const {
    return lines_[static_cast<std::size_t>(line)];
}

void MonitorState::SetLine(MonitorLine line, std::string text) {
    std::string& held = lines_[static_cast<std::size_t>(line)];
    if (held == text) return;
    held = std::move(text);
    ++revision_;
}
