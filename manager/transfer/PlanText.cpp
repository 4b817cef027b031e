/*
 * Turns a ChangePlan from an import or a price change into text: a report for the operator and a
 * CSV for programs. The codes, values, reasons and notes that the report repeats go through
 * EchoText, which escapes control bytes and cuts long cells. The CSV carries them unescaped.
 * PlanStatusWord gives both outputs the same word for each status.
 */
#include "transfer/PlanText.h"

#include "common/CsvText.h"
#include "transfer/ImportPlan.h"

namespace {

std::string Where(const ChangePlan& plan, const PlanRow& row) {
    std::string text = plan.What == "import" ? "line " + std::to_string(row.Line) + ", " : "";
    return text + "code " + EchoText(row.Code);
}

// An empty value would leave nothing between the field name and the arrow, so it is spelt out.
std::string Value(const std::string& text) {
    return text.empty() ? "(blank)" : EchoText(text);
}

// Two upper-case hex digits, high nibble first: 0x1B becomes \x1B.
void AppendEscaped(std::string& out, unsigned char byte) {
    static const char Hex[] = "0123456789ABCDEF";
    out += "\\x";
    out += Hex[byte >> 4];
    out += Hex[byte & 15];
}

} // namespace

// Counts characters, not bytes: an escaped byte or a whole UTF-8 sequence counts as one. The cut
// is made only while text remains, so a text of exactly `most` characters stays whole. With most
// 3, "abcd" gives "abc...".
std::string EchoText(std::string_view text, std::size_t most) {
    std::string out;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        if (characters == most) {
            out += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7F) {
            AppendEscaped(out, byte);
            ++at;
            continue;
        }
        // A C1 control in UTF-8 (U+0080 to U+009F): a terminal obeys it too.
        if (byte == 0xC2 && at + 1 < text.size() &&
            static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[at + 1]) <= 0x9F) {
            // Only the second byte is shown, which is the code point itself: U+009B comes out as
            // \x9B.
            AppendEscaped(out, static_cast<unsigned char>(text[at + 1]));
            at += 2;
            continue;
        }
        // One character: its UTF-8 continuation bytes go with it.
        std::size_t end = at + 1;
        // A lead byte takes at most three continuation bytes. A stray byte from 0x80 to 0xBF goes
        // out alone and unchanged.
        if (byte >= 0xC0)
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80 &&
                   end - at < 4)
                ++end;
        out.append(text.substr(at, end - at));
        at = end;
    }
    return out;
}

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
    // Reached only for a value outside the four named ones, giving an empty word.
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
        if (!plan.IgnoredFigures.empty()) {
            out += "Sale figures left out, the table's are kept:";
            for (const std::string& column : plan.IgnoredFigures)
                out += " " + column;
            out += " (--figures takes them)\n";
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
        // Reasons and notes are cut at 400 characters; field values keep the default of 40.
        if (row.Status == PlanStatus::Refused) {
            for (std::size_t n = 0; n < row.Reasons.size(); ++n)
                out += (n == 0 ? " " : "; ") + EchoText(row.Reasons[n], 400);
        } else {
            for (std::size_t n = 0; n < row.Changes.size(); ++n) {
                const FieldChange& change = row.Changes[n];
                out += (n == 0 ? " " : ", ") + change.Field + " ";
                // A new row has no old value, so only the new one is shown.
                out += row.Status == PlanStatus::New
                           ? Value(change.New)
                           : Value(change.Old) + " -> " + Value(change.New);
            }
        }
        for (const std::string& note : row.Notes)
            out += " (note: " + EchoText(note, 400) + ")";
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
        // A refused row with no reasons, or a new or changed row with no changes, writes no line.
        // An unchanged row writes exactly one line.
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
