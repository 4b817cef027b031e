/*
 * Turns a report into the bytes of a saved file and writes them. The form is chosen from the file
 * name's extension. Text joins the report's lines with CR LF, CSV is left to ReportCsv, and a PDF
 * is refused with an error instead of being written.
 */
#include "reports/ReportFile.h"

#include "files/AtomicFileWriter.h"
#include "reports/Report.h"
#include "reports/ReportCsv.h"

#include <cctype>

namespace {

// Reserves the whole size first: each line plus two bytes for CR LF. Lines "AB" and "C" reserve 7
// bytes.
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

std::optional<ReportFileForm> ReportFormForName(const std::string& name) {
    // Looks for the last dot or slash. If a slash comes after the last dot, the name has no
    // extension: "dir.v/report" gives nothing, while "Report.TXT" gives Text, since the extension
    // is lowercased.
    const auto dot = name.find_last_of("./");
    if (dot == std::string::npos || name[dot] != '.') return std::nullopt;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "txt") return ReportFileForm::Text;
    if (extension == "csv") return ReportFileForm::Csv;
    if (extension == "pdf") return ReportFileForm::Pdf;
    return std::nullopt;
}

std::string ReportFileBytes(const Report& report, ReportFileForm form) {
    switch (form) {
    case ReportFileForm::Text:
        return ReportLinesText(report);
    case ReportFileForm::Csv:
        return ReportCsv(report);
    case ReportFileForm::Pdf:
        // A PDF has no bytes here, so this form falls through to the empty string.
        break;
    }
    return {};
}

std::optional<FileError> WriteReportFile(const std::string& path, const Report& report,
                                         ReportFileForm form) {
    // The PDF check comes before WriteFileWhole, so no empty file ever replaces an existing one.
    if (form == ReportFileForm::Pdf)
        return FileError{path, 0, "A PDF report is made by the window", false};
    return WriteFileWhole(path, ReportFileBytes(report, form));
}
