/*
 * Keeps the last receipt lines each register printed and, while saving is on, writes register 1's
 * lines to an open file. ShowReceiptLine turns a leader message into a fixed-width line through
 * ReceiptLine, appends it to that register's list and raises the revision counter, so a viewer can
 * tell the lists changed.
 */
#include "engine/ReceiptMonitor.h"

#include "image/CharacterTable.h"

namespace {
// Shorter leader messages carry no printable line.
constexpr std::size_t ShortestShownMessage = 11;
} // namespace

ReceiptMonitor::~ReceiptMonitor() {
    if (receiptFile_ != nullptr) std::fclose(receiptFile_);
}

std::string ReceiptMonitor::ReceiptLine(std::string_view message, const CharacterTable& table) {
    std::string line(LineWidth, ' ');
    if (message.size() < ShortestShownMessage) return line;
    // Byte 0, the leader letter, is skipped: bytes 1 to 24 fill columns 0 to 23 through the
    // character table, so a 15-byte message fills columns 0 to 13 and leaves the rest blank.
    for (std::size_t k = 1; k < message.size() && k <= LineWidth; ++k)
        line[k - 1] = table.StationChar(static_cast<uint8_t>(message[k]));
    return line;
}

void ReceiptMonitor::ShowReceiptLine(int ecr, std::string_view message,
                                     const CharacterTable& table) {
    // Register numbers outside 1..EcrCount are dropped without a trace.
    if (ecr < 1 || ecr > EcrCount) return;
    std::deque<std::string>& list = lists_[static_cast<std::size_t>(ecr - 1)];
    const std::string line = ReceiptLine(message, table);
    // The oldest line goes first, so no list grows past ListLines.
    if (list.size() >= ListLines) list.pop_front();
    list.push_back(line);
    ++revision_;
    if (ecr == 1 && receiptFile_ != nullptr) {
        std::fputs(line.c_str(), receiptFile_);
        std::fputs("\r\n", receiptFile_);
        // The copy is there to be read while the register works.
        std::fflush(receiptFile_);
    }
}

void ReceiptMonitor::SetSaveReceipts(bool on, const std::string& path) {
    if (receiptFile_ != nullptr) {
        std::fclose(receiptFile_);
        receiptFile_ = nullptr;
    }
    // "wb" empties an existing file. If fopen fails, saving_ still turns on while nothing is
    // written.
    if (on) receiptFile_ = std::fopen(path.c_str(), "wb");
    if (saving_ != on) ++revision_;
    saving_ = on;
}
