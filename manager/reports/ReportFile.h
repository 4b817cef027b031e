#pragma once

#include "common/FileError.h"

#include <optional>
#include <string>

struct Report;

enum class ReportFileForm {
    Text, // the report's lines, each followed by CR LF, in the station's 8-bit text
    Csv,  // ReportCsv
};

// The bytes of the saved report in the given form.
std::string ReportFileBytes(const Report& report, ReportFileForm form);

// Writes the report to `path` whole or not at all: a file that already
// exists there is replaced only once the new one is complete on disk.
std::optional<FileError> WriteReportFile(const std::string& path, const Report& report,
                                         ReportFileForm form);
