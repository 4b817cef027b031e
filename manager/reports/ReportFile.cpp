#include "reports/ReportFile.h"

#include "files/AtomicFileWriter.h"
#include "reports/Report.h"
#include "reports/ReportCsv.h"

namespace {

std::string ReportLinesText(const Report& report) {
    std::size_t size = 0;
    for (const std::string& line : report.Lines)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : report.Lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

} // namespace

std::string ReportFileBytes(const Report& report, ReportFileForm form) {
    return form == ReportFileForm::Csv ? ReportCsv(report) : ReportLinesText(report);
}

std::optional<FileError> WriteReportFile(const std::string& path, const Report& report,
                                         ReportFileForm form) {
    return WriteFileWhole(path, ReportFileBytes(report, form));
}
