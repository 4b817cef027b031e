#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A register dumps fixed-size records in blocks of at most 192 bytes, so a
// record may start in one block and end in the next. The carry keeps the
// incomplete tail and puts it in front of the next block's data.
class RecordCarry {
  public:
    // Whole records of `recordSize` bytes from the carried tail followed by
    // `blockData`; what is left over is carried to the next call.
    std::vector<std::string> TakeRecords(std::string_view blockData, std::size_t recordSize);

    // A dump that ends with a tail drops it.
    void Clear() { tail_.clear(); }
    const std::string& Tail() const { return tail_; }

  private:
    std::string tail_;
};
