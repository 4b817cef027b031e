#include "image/RecordCarry.h"

std::vector<std::string> RecordCarry::TakeRecords(std::string_view blockData,
                                                  std::size_t recordSize) {
    std::vector<std::string> records;
    tail_.append(blockData);
    // A zero record size (a model with no line length) would never consume
    // anything; such data cannot be cut into records at all.
    if (recordSize == 0) {
        tail_.clear();
        return records;
    }
    std::size_t at = 0;
    for (; at + recordSize <= tail_.size(); at += recordSize)
        records.push_back(tail_.substr(at, recordSize));
    tail_.erase(0, at);
    return records;
}
