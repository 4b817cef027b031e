#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Writing one field of the image only when it differs, so that retyping a
// value marks nothing as changed. True when something was written.

inline bool StoreText(std::string& stored, std::string_view text, int width) {
    const std::string_view cut = text.substr(0, static_cast<size_t>(width));
    if (stored == cut) return false;
    stored.assign(cut);
    return true;
}

// value has passed the field's range, which lies within T.
template <typename T> bool StoreNumber(T& stored, int64_t value) {
    const T narrowed = static_cast<T>(value);
    if (stored == narrowed) return false;
    stored = narrowed;
    return true;
}
