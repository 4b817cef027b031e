#include "reports/Report.h"

// An empty zero command yields an empty message, otherwise the command with "K" appended.
std::string ZeroMessage(const Report& report) {
    if (report.ZeroCommand.empty()) return {};
    return report.ZeroCommand + "K";
}
