/*
 * Keeps up to seven chosen grid columns in numbered slots that title clicks add and remove. Title
 * and ChosenFields read these same slots, so after each Click that returns true the caller redraws
 * the titles.
 */
#include "browse/PrintSelection.h"

bool PrintSelection::Click(int column, std::string_view field) {
    if (column < 0) return false;
    if (const int chosen = SlotOfColumn(column); chosen != 0) {
        // This closes the gap. With A, B and C in slots 1 to 3, clicking B's column moves C to
        // slot 2, frees slot 3 and leaves a count of 2.
        for (int slot = chosen; slot < count_; ++slot)
            slots_[slot] = std::move(slots_[slot + 1]);
        slots_[count_] = PrintSlot{};
        --count_;
        return true;
    }
    if (count_ >= MostChosen) return false;
    ++count_;
    slots_[count_] = PrintSlot{std::string(field), column};
    return true;
}

void PrintSelection::Clear() {
    slots_.fill(PrintSlot{});
    count_ = 0;
}

const PrintSlot& PrintSelection::Slot(int number) const {
    // One shared free slot, returned for any number outside 1 to 8.
    static const PrintSlot free;
    return number >= 1 && number <= SlotCount ? slots_[number] : free;
}

int PrintSelection::SlotOfColumn(int column) const {
    if (column < 0) return 0;
    for (int slot = 1; slot <= count_; ++slot)
        if (slots_[slot].Column == column) return slot;
    return 0;
}

std::string PrintSelection::Title(int column, std::string_view field) const {
    std::string title(field);
    if (const int slot = SlotOfColumn(column); slot != 0)
        title += " (" + std::to_string(slot) + ")";
    return title;
}

std::vector<std::string> PrintSelection::ChosenFields() const {
    std::vector<std::string> fields;
    for (int slot = 1; slot <= count_; ++slot)
        fields.push_back(slots_[slot].Field);
    return fields;
}
