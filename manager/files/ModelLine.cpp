/*
 * Reads and writes the model line that opens a data file. ParseModelLine works on a copy of the
 * image's model. ApplyMarker first sets the counts implied by the four-character marker, and the
 * first six blank-separated values follow. For "RevX", ApplyRevisionX reads values 7 to 15 through
 * RevisionXValues, which keeps only the first bad token's message. CheckCounts then bounds each
 * count by the image's tables, and the copy is stored, with PluInUse trimmed, only when every
 * check passes.
 */
#include "files/ModelLine.h"

#include "image/EcrConfigImage.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

namespace {

// Splits on blanks and tabs only; runs of them produce no empty tokens, so "a  b" gives two
// tokens.
std::vector<std::string_view> Tokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        std::size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        if (end > at) tokens.push_back(text.substr(at, end - at));
        at = end;
    }
    return tokens;
}

// A leading '+' is stripped because from_chars refuses it; a lone "+" becomes empty and is
// refused.
std::optional<int64_t> WholeNumber(std::string_view token) {
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    int64_t value = 0;
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (token.empty() || error != std::errc{} || end != token.data() + token.size())
        return std::nullopt;
    return value;
}

// Tokens 7 to 15 of a "RevX" line: a missing one counts as 0; one that is
// there but no whole number means the line is damaged.
class RevisionXValues {
  public:
    explicit RevisionXValues(const std::vector<std::string_view>& tokens) : tokens_(tokens) {}

    // number counts from 1. Every bad value reads as 0, but only the first one's text goes into
    // the message.
    int64_t Value(std::size_t number) {
        if (number > tokens_.size()) return 0;
        auto value = WholeNumber(tokens_[number - 1]);
        if (!value) {
            if (!error_)
                error_ = "Invalid numeric input (value " + std::to_string(number) + " \"" +
                         std::string(tokens_[number - 1]) + "\")";
            return 0;
        }
        return *value;
    }
    std::string_view Text(std::size_t number) const {
        return number <= tokens_.size() ? tokens_[number - 1] : std::string_view{};
    }
    const std::optional<std::string>& Error() const { return error_; }

  private:
    // Holds a reference, so the token vector must outlive this object; ParseModelLine keeps both
    // in the same scope.
    const std::vector<std::string_view>& tokens_;
    std::optional<std::string> error_;
};

std::optional<std::string> CheckRange(const char* name, int64_t value, int64_t low, int64_t high) {
    if (value >= low && value <= high) return std::nullopt;
    return std::string(name) + " " + std::to_string(value) + " is outside " + std::to_string(low) +
           " to " + std::to_string(high);
}

// Counts beyond the tables would make every later walk run past them.
std::optional<std::string> CheckCounts(const EcrModel& model) {
    // Every check is evaluated, but the first failure in this order is the one reported, e.g.
    // DeptCount 300 gives "DeptCount 300 is outside 0 to " followed by the limit.
    const std::optional<std::string> checks[] = {
        CheckRange("VatCount", model.VatCount, 0, EcrLimits::MaxVatRates),
        CheckRange("DeptCount", model.DeptCount, 0, EcrLimits::MaxDepartments),
        CheckRange("PluCount", model.PluCount, 0, EcrLimits::MaxPlus),
        CheckRange("LineLen", model.LineLen, 0, EcrLimits::MaxLineLen),
        CheckRange("HeaderLineCount", model.HeaderLineCount, 1, EcrLimits::MaxHeaderLines),
        // It only sizes the cashier records of a dump (the names are cut to
        // their field), and a register announces it in a byte: a file saved
        // after such a register's type read must load back.
        CheckRange("CashierNameLen", model.CashierNameLen, 0, 255),
        CheckRange("CurrencyCount", model.CurrencyCount, 0, EcrLimits::MaxTenders),
    };
    for (const auto& check : checks)
        if (check) return check;
    return std::nullopt;
}

void ApplyMarker(std::string_view marker, EcrModel& model) {
    // Any other marker, "RevX" included, gets LineLen 24 and DeptCount 8; for "RevX" these are
    // then replaced by values 9 and 11.
    if (marker == "RevT") {
        model.LineLen = 18;
        model.DeptCount = 8;
    } else if (marker == "RevP") {
        model.LineLen = 24;
        model.DeptCount = 5;
    } else if (marker == "RevR") {
        model.LineLen = 15;
        model.DeptCount = 16;
    } else {
        model.LineLen = 24;
        model.DeptCount = 8;
    }
    // Name length and header line count follow from LineLen alone; "RevR" sets LineLen 15, which
    // gives 12 and 7.
    if (model.LineLen == 15) {
        model.CashierNameLen = 12;
        model.HeaderLineCount = 7;
    } else if (model.LineLen == 18) {
        model.CashierNameLen = 14;
        model.HeaderLineCount = 7;
    } else {
        model.CashierNameLen = 20;
        model.HeaderLineCount = 5;
    }
}

// Held whole up to the int32 range, so that a huge value stays out of range
// for the count check instead of wrapping into a plausible one.
int32_t Count(int64_t value) {
    // 5000000000 becomes INT32_MAX, which every range check refuses, whereas a plain cast would
    // give 705032704.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

void ApplyRevisionX(RevisionXValues& values, EcrModel& model) {
    model.BarCodeEnabled = values.Value(7) == 1;
    model.EntryLimitEnabled = values.Value(8) == 1;
    model.DeptCount = Count(values.Value(9));
    model.PluCount = Count(values.Value(10));
    model.LineLen = Count(values.Value(11));
    model.HeaderLineCount = Count(values.Value(12));
    model.CashierNameLen = Count(values.Value(13));
    model.CurrencyCount = 0;
    model.TotalKey = 'X';
    model.CurrenciesEnabled = false;
    const int64_t currencies = values.Value(14);
    // Tenders count as in use only when value 15 is written exactly as "1"; "+1" or "01" read as 1
    // but leave them off.
    const bool tendersInUse = values.Value(15) == 1 && values.Text(15) == "1";
    model.CurrencyCount = Count(currencies);
    if (currencies > 0) {
        // More than two currencies switch the total key from 'X' to 'm'. A zero or negative count
        // leaves currencies disabled, and a negative count then fails CheckCounts.
        if (currencies > 2) model.TotalKey = 'm';
        model.CurrenciesEnabled = tendersInUse;
    }
}

// Unlike values 7 to 15, a missing or malformed value among 1 to 6 quietly takes the default
// given.
int64_t ValueOr(const std::vector<std::string_view>& tokens, std::size_t number, int64_t missing) {
    if (number > tokens.size()) return missing;
    return WholeNumber(tokens[number - 1]).value_or(missing);
}

} // namespace

std::optional<std::string> ParseModelLine(std::string_view line, EcrConfigImage& image) {
    const std::string_view marker = line.substr(0, 4);
    // The marker is the first four characters, and the value list starts right after them.
    const std::vector<std::string_view> tokens = Tokens(line.size() > 4 ? line.substr(4) : "");
    EcrModel model = image.Model;

    ApplyMarker(marker, model);
    // Defaults when a value is missing or not a number: 9 VAT rates, flags 0, setup byte 255,
    // option mask 0.
    model.VatCount = static_cast<uint8_t>(ValueOr(tokens, 1, 9));
    model.VatFlags = static_cast<uint8_t>(ValueOr(tokens, 2, 0));
    model.SetupByte = static_cast<uint8_t>(ValueOr(tokens, 3, 255));
    model.OptionMask = static_cast<uint16_t>(ValueOr(tokens, 4, 0));
    // A model already set by a register's type read keeps its fiscal flag and model code whatever
    // the file says.
    if (!model.SetFromTypeRead) {
        model.Fiscal = ValueOr(tokens, 5, 0) == 1;
        std::string_view code = tokens.size() >= 6 ? tokens[5] : std::string_view("00");
        model.ModelCode = std::string(code.substr(0, 4));
    }
    // Earlier revisions always have both features on; "RevX" replaces them from values 7 and 8.
    model.BarCodeEnabled = true;
    model.EntryLimitEnabled = true;
    if (marker == "RevX") {
        RevisionXValues values(tokens);
        ApplyRevisionX(values, model);
        // Returned before CheckCounts and before image.Model is assigned, so a damaged line leaves
        // the image unchanged.
        if (values.Error()) return values.Error();
    }
    if (auto problem = CheckCounts(model)) return problem;

    image.Model = model;
    // With PluInUse 500 and a new PluCount of 200, PluInUse becomes 200, so later walks over
    // 1..PluInUse stay inside the new count.
    if (image.PluInUse > model.PluCount) image.PluInUse = static_cast<int16_t>(model.PluCount);
    return std::nullopt;
}

std::string FormatModelLine(const EcrModel& model, bool fiscalAsZero) {
    auto flag = [](bool value) { return value ? "1" : "0"; };
    // An empty model code would leave two blanks in a row and shift every
    // later value by one on reading; "00" is what reading an empty one gives.
    const std::string modelCode = model.ModelCode.empty() ? "00" : model.ModelCode;
    std::string line = "RevX ";
    line += std::to_string(model.VatCount) + " " + std::to_string(model.VatFlags) + " " +
            std::to_string(model.SetupByte) + " " + std::to_string(model.OptionMask) + " ";
    // fiscalAsZero writes 0 whatever the model holds.
    line += flag(model.Fiscal && !fiscalAsZero);
    line += " " + modelCode + " ";
    line += flag(model.BarCodeEnabled);
    line += " ";
    line += flag(model.EntryLimitEnabled);
    line += " " + std::to_string(model.DeptCount) + " " + std::to_string(model.PluCount) + " " +
            std::to_string(model.LineLen) + " " + std::to_string(model.HeaderLineCount) + " " +
            std::to_string(model.CashierNameLen) + " " + std::to_string(model.CurrencyCount) + " ";
    line += flag(model.CurrenciesEnabled);
    return line;
}
