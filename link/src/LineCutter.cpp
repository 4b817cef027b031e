#include "LineCutter.h"

#include "EcrChannel.h"

namespace vemo::link {

int NextLineCut(const uint8_t* data, int length, int start) {
    if (length - start <= kMaxLineBytes) return length;
    int cut = start + kMaxLineBytes;
    bool outside = true;
    for (int k = start; k < start + kMaxLineBytes; ++k) {
        if (data[k] != '"') continue;
        outside = !outside;
        cut = outside ? k + 1 : k;
    }
    // A quoted string longer than the window that opens at its very start
    // would give an empty line and no progress: cut it at the window.
    if (cut == start) cut = start + kMaxLineBytes;
    return cut;
}

} // namespace vemo::link
