#include "transfer/PlanText.h"

#include "common/CsvText.h"
#include "transfer/ImportPlan.h"

namespace {

std::string Where(const ChangePlan& plan, const PlanRow& row) {
    std::string text = plan.What == "import" ? "line " + std::to_string(row.Line) + ", " : "";
    return text + "code " + row.Code;
}

std::string Value(const std::string& text) {
    return text.empty() ? "(blank)" : text;
}

} // namespace

std::string PlanStatusWord(PlanStatus status) {
    switch (status) {
    case PlanStatus::New:
        return "new";
    case PlanStatus::Changed:
        return "changed";
    case PlanStatus::Unchanged:
        return "unchanged";
    case PlanStatus::Refused:
        return "refused";
    }
    return {};
}

std::string PlanReport(const ChangePlan& plan) {
    std::string out;
    if (plan.What == "import") {
        out += "Import of " + plan.Source + ": " + plan.Encoding + ", separator \"" +
               std::string(1, plan.Separator) + "\", decimal mark \"" +
               std::string(1, plan.DecimalMark) + "\"\n";
        if (!plan.IgnoredColumns.empty()) {
            out += "Columns left out:";
            for (const std::string& column : plan.IgnoredColumns)
                out += " " + column;
            out += "\n";
        }
    } else {
        out += "Price change of the rows where " + plan.Source + "\n";
    }
    out += "New: " + std::to_string(plan.Count(PlanStatus::New)) +
           "  Changed: " + std::to_string(plan.Count(PlanStatus::Changed)) +
           "  Unchanged: " + std::to_string(plan.Count(PlanStatus::Unchanged)) +
           "  Refused: " + std::to_string(plan.Count(PlanStatus::Refused)) + "\n";
    for (const PlanRow& row : plan.Rows) {
        if (row.Status == PlanStatus::Unchanged) continue;
        out += PlanStatusWord(row.Status) + " " + Where(plan, row) + ":";
        if (row.Status == PlanStatus::Refused) {
            for (std::size_t n = 0; n < row.Reasons.size(); ++n)
                out += (n == 0 ? " " : "; ") + row.Reasons[n];
        } else {
            for (std::size_t n = 0; n < row.Changes.size(); ++n) {
                const FieldChange& change = row.Changes[n];
                out += (n == 0 ? " " : ", ") + change.Field + " ";
                out += row.Status == PlanStatus::New
                           ? Value(change.New)
                           : Value(change.Old) + " -> " + Value(change.New);
            }
        }
        out += "\n";
    }
    return out;
}

std::string PlanCsv(const ChangePlan& plan) {
    std::string out;
    AppendCsvRow(out, {"status", "line", "code", "field", "old", "new", "reason"});
    for (const PlanRow& row : plan.Rows) {
        const std::string status = PlanStatusWord(row.Status);
        const std::string line = row.Line > 0 ? std::to_string(row.Line) : std::string();
        if (row.Status == PlanStatus::Refused) {
            for (const std::string& reason : row.Reasons)
                AppendCsvRow(out, {status, line, row.Code, "", "", "", reason});
        } else if (row.Status == PlanStatus::Unchanged) {
            AppendCsvRow(out, {status, line, row.Code, "", "", "", ""});
        } else {
            for (const FieldChange& change : row.Changes)
                AppendCsvRow(out,
                             {status, line, row.Code, change.Field, change.Old, change.New, ""});
        }
    }
    return out;
}
