/*
 * Starts every report: ReportBegin fills the title, the registers zeroing will address, and the
 * three opening text lines. It also builds the CSV preamble rows from the same sources, so the
 * text header and the spreadsheet header agree.
 */
#include "reports/ReportBegin.h"

#include "common/CaptionTable.h"
#include "common/TextLines.h"
#include "image/EcrListText.h"
#include "reports/ReportCaptions.h"

namespace {

// The header as rows a spreadsheet shows in cells of their own: the date
// apart from the time, each register apart from the next.
std::vector<std::vector<std::string>> Preamble(const ReportSources& sources,
                                               const std::string& title) {
    std::vector<std::string> date = {"Date"};
    const std::string dateTime = sources.Clock.DateTimeText();
    // The clock text separates the date from the time by three blanks; a text "D   T" gives the
    // cells "D" and "T", and a text without that gap stays one cell.
    const std::size_t gap = dateTime.find("   ");
    if (gap == std::string::npos) {
        date.push_back(dateTime);
    } else {
        date.emplace_back(TrimBlanks(dateTime.substr(0, gap)));
        // The tail starts with the blanks themselves, which the trim removes.
        date.emplace_back(TrimBlanks(dateTime.substr(gap)));
    }
    std::vector<std::string> registers = {
        std::string(TrimBlanks(sources.Captions.Caption(ReportCaption::Contributing)))};
    // Only flagged registers are listed, in number order from 1.
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        if (!sources.Registers[ecr]) continue;
        std::string label = std::to_string(ecr);
        const std::string_view name = TrimBlanks(sources.EcrNames[ecr]);
        // Register 3 named "Bar" gives "3=Bar"; a blank name gives "3".
        if (!name.empty()) label += "=" + std::string(name);
        registers.push_back(std::move(label));
    }
    // Three rows: the trimmed title, the date row and the register row.
    return {{std::string(TrimBlanks(title))}, std::move(date), std::move(registers)};
}

} // namespace

Report ReportBegin(const ReportSources& sources, const std::string& title) {
    Report report;
    report.Title = title;
    report.Registers = sources.Registers;
    // The text line keeps the untrimmed title and the clock text as they are.
    report.Lines.push_back("      " + title + "   " + sources.Clock.DateTimeText());
    report.Lines.push_back(" " + sources.Captions.Caption(ReportCaption::Contributing) + " " +
                           EcrListText(sources.Captions.Caption(ReportCaption::EcrList),
                                       sources.Registers, sources.EcrNames));
    report.Lines.push_back(" ");
    report.Table.Preamble = Preamble(sources, title);
    return report;
}
