#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// A slot of the article printout's column choice: the field it prints and
// the grid column it was chosen from. A free slot has no field and column -1.
struct PrintSlot {
    std::string Field;
    int Column = -1;
};

// The columns chosen for the article printout by clicking the browse grid's
// titles. The used slots are always 1 to n without gaps, in the order the
// columns were chosen; un-choosing one moves the later ones down, so their
// titles show their new numbers. Slot 8 always stays free and ends the list.
class PrintSelection {
  public:
    static constexpr int SlotCount = 8;
    static constexpr int MostChosen = 7;
    static constexpr int FewestToPrint = 3;

    // A title click on grid column `column`, which shows field `field`:
    // un-chooses a chosen column, else chooses it when fewer than seven are
    // chosen. Returns whether the selection changed.
    bool Click(int column, std::string_view field);
    void Clear();

    int Count() const { return count_; }
    // Slots 1 to 8; any other number gives a free slot.
    const PrintSlot& Slot(int number) const;
    // 1 to 7, or 0 when the column is not chosen.
    int SlotOfColumn(int column) const;
    // The title grid column `column` shows: "NAME (1)" when chosen, else
    // the field name alone.
    std::string Title(int column, std::string_view field) const;
    bool CanPrint() const { return count_ >= FewestToPrint; }
    // The chosen field names in slot order.
    std::vector<std::string> ChosenFields() const;

  private:
    // Index 0 unused, so that slot n is slots_[n].
    std::array<PrintSlot, SlotCount + 1> slots_{};
    int count_ = 0;
};
