/*
 * Turns the station's progress state into output on one stream. Line joins the trimmed title with
 * the transfer status line and percentages while programming, or with the item text, the input
 * line and the first bar otherwise, two spaces apart and skipping empty parts. Update writes each
 * new title once when not on a terminal; on a terminal it redraws that line in place, and Clear
 * erases it. drawn_, lastLine_, lastTitle_ and lastDraw_ carry what was shown from one call to the
 * next.
 */
#include "cli/ProgressDisplay.h"

#include "cli/TrimBlanks.h"
#include "engine/Station.h"

namespace {
// A terminal redrawn more often than this only flickers.
constexpr std::chrono::milliseconds RedrawEvery{100};
} // namespace

std::string ProgressDisplay::Line(const Station& station) {
    const ProgressState& progress = station.progress();
    std::string line = TrimBlanks(progress.Title());
    auto add = [&line](const std::string& part) {
        const std::string text = TrimBlanks(part);
        if (text.empty()) return;
        if (!line.empty()) line += "  ";
        line += text;
    };
    if (station.ProgActive()) {
        // "PROG Sequence n": the line of the programming file being sent.
        add(station.monitor().Line(MonitorLine::TransferStatus));
        add(std::to_string(progress.Bar1()) + "%");
        if (progress.Bar2Visible()) add("(" + std::to_string(progress.Bar2()) + "% in all)");
    } else {
        add(progress.ItemText());
        // "DUMP Block n": the blocks the register has sent so far.
        add(station.monitor().Line(MonitorLine::Input));
        add(std::to_string(progress.Bar1()) + "%");
    }
    return line;
}

void ProgressDisplay::Update(const Station& station) {
    const ProgressState& progress = station.progress();
    // Forgetting the title when progress is hidden lets the same title be written again when it
    // next shows.
    if (!progress.Visible()) {
        Clear();
        lastTitle_.clear();
        return;
    }
    const std::string title = TrimBlanks(progress.Title());
    if (!terminal_) {
        if (!title.empty() && title != lastTitle_) {
            std::fprintf(out_, "%s\n", title.c_str());
            std::fflush(out_);
        }
        lastTitle_ = title;
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    const std::string line = Line(station);
    // An unchanged line is not drawn again; a changed one waits RedrawEvery after the last draw
    // unless the title changed, so a new section shows at once while a percentage that changes 40
    // ms after a draw is skipped.
    if (line == lastLine_ && drawn_) return;
    if (drawn_ && title == lastTitle_ && now - lastDraw_ < RedrawEvery) return;
    // "\r" returns to the start of the line and "\033[K" erases whatever an older, longer line
    // left to the right.
    std::fprintf(out_, "\r%s\033[K", line.c_str());
    std::fflush(out_);
    drawn_ = true;
    lastLine_ = line;
    lastTitle_ = title;
    lastDraw_ = now;
}

void ProgressDisplay::Clear() {
    if (!drawn_) return;
    std::fprintf(out_, "\r\033[K");
    std::fflush(out_);
    drawn_ = false;
    lastLine_.clear();
}
