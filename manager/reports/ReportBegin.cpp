#include "reports/ReportBegin.h"

#include "common/CaptionTable.h"
#include "image/EcrListText.h"
#include "reports/ReportCaptions.h"

Report ReportBegin(const ReportSources& sources, const std::string& title) {
    Report report;
    report.Title = title;
    report.Registers = sources.Registers;
    report.Lines.push_back("      " + title + "   " + sources.Clock.DateTimeText());
    report.Lines.push_back(" " + sources.Captions.Caption(ReportCaption::Contributing) + " " +
                           EcrListText(sources.Captions.Caption(ReportCaption::EcrList),
                                       sources.Registers, sources.EcrNames));
    report.Lines.push_back(" ");
    return report;
}
