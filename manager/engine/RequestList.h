#pragma once

#include "image/EcrRecord.h"

#include <array>
#include <string>

// The 30 request texts shared by all registers of a job, counted from 1. A
// read fills entries 1 upwards; a non-empty first entry means a read is being
// prepared or running.
class RequestList {
  public:
    static constexpr int Count = 30;

    const EcrRecord& operator[](int n) const { return entries_[static_cast<std::size_t>(n - 1)]; }
    EcrRecord& operator[](int n) { return entries_[static_cast<std::size_t>(n - 1)]; }

    bool Empty() const { return entries_[0].empty(); }
    void Clear() { entries_.fill(EcrRecord{}); }

  private:
    std::array<EcrRecord, Count> entries_;
};
