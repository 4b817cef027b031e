/*
 * Edits the VAT rates of a configuration image, each kept as a 16-bit count of hundredths of a
 * percent. Commit turns the typed text into hundredths with ConvertRate and refuses anything
 * outside 0 to 10000. It stores the rate only where it differs, sets Modified and records the
 * before and after text as ShownRate formats them.
 */
#include "edit/VatEdit.h"
#include "edit/ImageEditAudit.h"

#include "edit/StoreField.h"
#include "image/EcrConfigImage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace VatEdit {

int ConvertRate(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    double x = 0;
    const char* end = text.data() + text.size();
    const char* start = text.data();
    if (start != end && *start == '+') ++start;
    const auto [stop, error] = std::from_chars(start, end, x, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(x) ||
        std::fabs(x) >= 32000)
        x = -1;
    // Adds half a hundredth and truncates: "20.5" gives 2050.5, so 2050. The failure value -1
    // becomes -99.5, truncated to -99, which Commit refuses as negative.
    return static_cast<int>((x + 0.005) * 100);
}

std::string ShownRate(int16_t rate) {
    char text[16];
    std::snprintf(text, sizeof text, "%5.2f", rate / 100.0);
    return text;
}

int LastCode(const EcrModel& model) {
    return std::clamp<int>(model.VatCount, 0, EcrLimits::MaxVatRates);
}

EditOutcome Commit(EcrConfigImage& image, int code, std::string_view text) {
    if (code < 1 || code > LastCode(image.Model) || text.size() > Width)
        return EditOutcome::Invalid;
    const int rate = ConvertRate(text);
    if (rate < 0 || rate > 10000) return EditOutcome::Invalid;
    const std::string before = ShownRate(image.VatRates[code]);
    if (!StoreNumber(image.VatRates[code], rate)) return EditOutcome::Unchanged;
    image.Modified = true;
    RecordImageEdit("VAT rate " + std::to_string(code), "Rate", before,
                    ShownRate(image.VatRates[code]));
    return EditOutcome::Stored;
}

} // namespace VatEdit
