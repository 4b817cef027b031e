#pragma once

#include "image/EcrFlags.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

class CharacterTable;

// The receipt lines each register prints, the last 18 per register, and the
// copy of register 1's receipts in "Scontrino.txt" while
// "Salva immagine scontrino" is ticked.
class ReceiptMonitor {
  public:
    static constexpr std::size_t ListLines = 18;
    static constexpr std::size_t LineWidth = 24;

    ReceiptMonitor() = default;
    ~ReceiptMonitor();
    ReceiptMonitor(const ReceiptMonitor&) = delete;
    ReceiptMonitor& operator=(const ReceiptMonitor&) = delete;

    // A leader message from register ecr (its first byte the leader letter).
    void ShowReceiptLine(int ecr, std::string_view message, const CharacterTable& table);
    // The 24-character line a leader message shows as.
    static std::string ReceiptLine(std::string_view message, const CharacterTable& table);

    const std::deque<std::string>& Lines(int ecr) const {
        return lists_[static_cast<std::size_t>(ecr - 1)];
    }

    // `CheckBox1Click`: ticking creates the file anew, unticking closes it.
    // A file that cannot be made is silently not written.
    void SetSaveReceipts(bool on, const std::string& path);
    bool SavingReceipts() const { return saving_; }

    uint64_t Revision() const { return revision_; }

  private:
    std::array<std::deque<std::string>, EcrCount> lists_;
    std::FILE* receiptFile_ = nullptr;
    bool saving_ = false;
    uint64_t revision_ = 0;
};
