#include "edit/MsgEdit.h"

#include "edit/FieldRule.h"
#include "edit/StoreField.h"
#include "image/EcrConfigImage.h"

#include <algorithm>

namespace MsgEdit {

namespace {

// The model's header line count within the image's table.
int HeaderCount(const EcrModel& model) {
    return std::clamp(model.HeaderLineCount, 0, EcrLimits::MaxHeaderLines);
}

Entry Make(const std::string& label, const std::string& text, int width) {
    return {label.substr(0, LabelLen), text.substr(0, static_cast<size_t>(width)), width};
}

} // namespace

std::vector<Entry> BuildList(const EcrConfigImage& image, const Labels& labels) {
    const EcrModel& model = image.Model;
    const int lineWidth = std::clamp(model.LineLen, 0, EcrLimits::MaxLineLen);
    const int nameWidth = std::clamp(model.CashierNameLen, 0, EcrLimits::MaxCashierNameLen);
    std::vector<Entry> list;
    for (int n = 1; n <= HeaderCount(model); ++n)
        list.push_back(
            Make(labels.headerLine + " " + std::to_string(n), image.HeaderLines[n], lineWidth));
    list.push_back(Make(labels.currentTrailer, image.TrailerLine, lineWidth));
    for (int n = 1; n <= EcrLimits::MaxMessages; ++n)
        list.push_back(
            Make(labels.altTrailer + " " + std::to_string(n), image.Messages[n], lineWidth));
    for (int n = 1; n <= EcrLimits::MaxCashiers; ++n)
        list.push_back(
            Make(labels.cashier + " " + std::to_string(n), image.CashierNames[n], nameWidth));
    return list;
}

bool SetText(std::vector<Entry>& list, int entry, std::string_view text) {
    if (entry < 1 || entry > static_cast<int>(list.size())) return false;
    Entry& e = list[static_cast<size_t>(entry - 1)];
    const std::string_view cut = text.substr(0, static_cast<size_t>(e.width));
    if (!FieldAccepts({FieldKind::Text, e.width}, cut)) return false;
    e.text.assign(cut);
    return true;
}

bool WriteBack(EcrConfigImage& image, const std::vector<Entry>& list) {
    const int h = HeaderCount(image.Model);
    // A list built for another model than the image now has is not written.
    if (static_cast<int>(list.size()) != h + 1 + EcrLimits::MaxMessages + EcrLimits::MaxCashiers)
        return false;
    bool changed = false;
    size_t at = 0;
    for (int n = 1; n <= h; ++n)
        changed |= StoreText(image.HeaderLines[n], list[at++].text, EcrLimits::MaxLineLen);
    changed |= StoreText(image.TrailerLine, list[at++].text, EcrLimits::MaxLineLen);
    for (int n = 1; n <= EcrLimits::MaxMessages; ++n)
        changed |= StoreText(image.Messages[n], list[at++].text, EcrLimits::MaxLineLen);
    for (int n = 1; n <= EcrLimits::MaxCashiers; ++n)
        changed |= StoreText(image.CashierNames[n], list[at++].text, EcrLimits::MaxCashierNameLen);
    if (changed) image.Modified = true;
    return changed;
}

std::string Centered(std::string_view text, int width) {
    const size_t first = text.find_first_not_of(' ');
    const std::string_view inner = first == std::string_view::npos
                                       ? std::string_view()
                                       : text.substr(first, text.find_last_not_of(' ') - first + 1);
    const int pad = (width - static_cast<int>(inner.size())) / 2;
    std::string centered(pad > 0 ? static_cast<size_t>(pad) : 0, ' ');
    centered += inner;
    return centered;
}

} // namespace MsgEdit
