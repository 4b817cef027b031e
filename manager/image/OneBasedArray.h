#pragma once

#include <array>
#include <cassert>
#include <cstddef>

// The registers number everything from 1 (PLU 1, department 1, header line 1),
// and so do the files and the forms; holding the tables the same way keeps
// every loop and every message free of "+ 1" slips.
template <typename T, std::size_t N> class OneBasedArray {
  public:
    static constexpr int Count = static_cast<int>(N);

    static constexpr bool Contains(int n) { return n >= 1 && n <= Count; }

    T& operator[](int n) {
        assert(Contains(n));
        return items_[static_cast<std::size_t>(n - 1)];
    }
    const T& operator[](int n) const {
        assert(Contains(n));
        return items_[static_cast<std::size_t>(n - 1)];
    }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    void Fill(const T& value) { items_.fill(value); }

    bool operator==(const OneBasedArray&) const = default;

  private:
    std::array<T, N> items_{};
};
