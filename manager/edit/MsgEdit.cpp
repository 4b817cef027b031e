/*
 * Keeps the message editor's working list of header lines, trailers and cashier names apart from
 * the image. BuildList makes entries from the image, SetText marks the ones the operator changes,
 * and Rebuild carries those edits across a model change by group and number. WriteBack stores only
 * edited entries and audits each text that changed. Entries never edited are not written, so a
 * line wider than the model's survives being viewed.
 */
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

Entry Make(Group group, int number, const std::string& label, const std::string& text, int width) {
    return {group, number, label.substr(0, LabelLen), text, width};
}

// The entry of `list` for the same text of the image, or null.
const Entry* Find(const std::vector<Entry>& list, const Entry& of) {
    for (const Entry& e : list)
        if (e.group == of.group && e.number == of.number) return &e;
    return nullptr;
}

} // namespace

std::vector<Entry> BuildList(const EcrConfigImage& image, const Labels& labels) {
    const EcrModel& model = image.Model;
    const int lineWidth = std::clamp(model.LineLen, 0, EcrLimits::MaxLineLen);
    const int nameWidth = std::clamp(model.CashierNameLen, 0, EcrLimits::MaxCashierNameLen);
    std::vector<Entry> list;
    // Only header lines up to the model's count are listed; the image's other header lines get no
    // entry.
    for (int n = 1; n <= HeaderCount(model); ++n)
        list.push_back(Make(Group::Header, n, labels.headerLine + " " + std::to_string(n),
                            image.HeaderLines[n], lineWidth));
    list.push_back(Make(Group::Trailer, 1, labels.currentTrailer, image.TrailerLine, lineWidth));
    for (int n = 1; n <= EcrLimits::MaxMessages; ++n)
        list.push_back(Make(Group::Message, n, labels.altTrailer + " " + std::to_string(n),
                            image.Messages[n], lineWidth));
    for (int n = 1; n <= EcrLimits::MaxCashiers; ++n)
        list.push_back(Make(Group::Cashier, n, labels.cashier + " " + std::to_string(n),
                            image.CashierNames[n], nameWidth));
    return list;
}

std::vector<Entry> Rebuild(const EcrConfigImage& image, const Labels& labels,
                           const std::vector<Entry>& previous) {
    std::vector<Entry> list = BuildList(image, labels);
    for (Entry& e : list) {
        const Entry* before = Find(previous, e);
        if (!before || !before->edited) continue;
        // An edit made on a wider line is cut to the new width: a 24-character edit on a model of
        // 18 keeps 18.
        e.text = before->text.substr(0, static_cast<size_t>(e.width));
        e.edited = true;
    }
    return list;
}

bool WouldDropEdits(const EcrConfigImage& image, const std::vector<Entry>& list) {
    // Empty labels serve, since only group and number are compared.
    const std::vector<Entry> next = BuildList(image, Labels{});
    for (const Entry& e : list)
        if (e.edited && !Find(next, e)) return true;
    return false;
}

bool SetText(std::vector<Entry>& list, int entry, std::string_view text) {
    if (entry < 1 || entry > static_cast<int>(list.size())) return false;
    Entry& e = list[static_cast<size_t>(entry - 1)];
    // Cutting before the check means characters past the width are neither checked nor kept.
    const std::string_view cut = text.substr(0, static_cast<size_t>(e.width));
    if (!FieldAccepts({FieldKind::Text, e.width}, cut)) return false;
    // The text the edit showed leaves the entry unedited, so its full image text is not rewritten.
    if (cut == e.Shown()) return true;
    e.text.assign(cut);
    e.edited = true;
    return true;
}

bool WriteBack(EcrConfigImage& image, std::vector<Entry>& list) {
    bool changed = false;
    for (Entry& e : list) {
        if (!e.edited) continue;
        std::string* target = nullptr;
        int width = EcrLimits::MaxLineLen;
        switch (e.group) {
        case Group::Header:
            if (e.number >= 1 && e.number <= EcrLimits::MaxHeaderLines)
                target = &image.HeaderLines[e.number];
            break;
        case Group::Trailer:
            target = &image.TrailerLine;
            break;
        case Group::Message:
            if (e.number >= 1 && e.number <= EcrLimits::MaxMessages)
                target = &image.Messages[e.number];
            break;
        case Group::Cashier:
            if (e.number >= 1 && e.number <= EcrLimits::MaxCashiers)
                target = &image.CashierNames[e.number];
            // Names get the cashier name limit and lines the line limit, whatever the model's
            // width.
            width = EcrLimits::MaxCashierNameLen;
            break;
        }
        // Cleared even when the entry names no text of the image, so it is not tried again.
        e.edited = false;
        if (!target) continue;
        const std::string before = *target;
        // Audited only when StoreText reports that the stored text changed; before holds the old
        // value for that line.
        if (StoreText(*target, e.text, width)) {
            changed = true;
            RecordImageEdit("Messages", e.label, before, *target);
        }
    }
    if (changed) image.Modified = true;
    return changed;
}

std::string Centered(std::string_view text, int width) {
    const size_t first = text.find_first_not_of(' ');
    const std::string_view inner = first == std::string_view::npos
                                       ? std::string_view()
                                       : text.substr(first, text.find_last_not_of(' ') - first + 1);
    // Blanks go only in front, half the spare room rounded down: "AB" in 7 gets two. A text wider
    // than width gets none.
    const int pad = (width - static_cast<int>(inner.size())) / 2;
    std::string centered(pad > 0 ? static_cast<size_t>(pad) : 0, ' ');
    centered += inner;
    return centered;
}

} // namespace MsgEdit
