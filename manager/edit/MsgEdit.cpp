#include "edit/MsgEdit.h"
#include "edit/ImageEditAudit.h"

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
    return {label.substr(0, LabelLen), text, width};
}

size_t ListSize(const EcrModel& model) {
    return static_cast<size_t>(HeaderCount(model) + 1 + EcrLimits::MaxMessages +
                               EcrLimits::MaxCashiers);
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

std::vector<Entry> Rebuild(const EcrConfigImage& image, const Labels& labels,
                           const std::vector<Entry>& previous) {
    std::vector<Entry> list = BuildList(image, labels);
    if (list.size() != previous.size()) return list;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!previous[i].edited) continue;
        list[i].text = previous[i].text.substr(0, static_cast<size_t>(list[i].width));
        list[i].edited = true;
    }
    return list;
}

bool SetText(std::vector<Entry>& list, int entry, std::string_view text) {
    if (entry < 1 || entry > static_cast<int>(list.size())) return false;
    Entry& e = list[static_cast<size_t>(entry - 1)];
    const std::string_view cut = text.substr(0, static_cast<size_t>(e.width));
    if (!FieldAccepts({FieldKind::Text, e.width}, cut)) return false;
    if (cut == e.Shown()) return true;
    e.text.assign(cut);
    e.edited = true;
    return true;
}

bool WriteBack(EcrConfigImage& image, std::vector<Entry>& list) {
    // A list built for another model than the image now has is not written.
    if (list.size() != ListSize(image.Model)) return false;
    bool changed = false;
    auto store = [&changed](std::string& target, Entry& e, int width) {
        if (!e.edited) return;
        const std::string before = target;
        if (StoreText(target, e.text, width)) {
            changed = true;
            RecordImageEdit("Messages", e.label, before, target);
        }
        e.edited = false;
    };
    size_t at = 0;
    for (int n = 1; n <= HeaderCount(image.Model); ++n)
        store(image.HeaderLines[n], list[at++], EcrLimits::MaxLineLen);
    store(image.TrailerLine, list[at++], EcrLimits::MaxLineLen);
    for (int n = 1; n <= EcrLimits::MaxMessages; ++n)
        store(image.Messages[n], list[at++], EcrLimits::MaxLineLen);
    for (int n = 1; n <= EcrLimits::MaxCashiers; ++n)
        store(image.CashierNames[n], list[at++], EcrLimits::MaxCashierNameLen);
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
