#include "engine/LineCuts.h"

namespace {

constexpr std::size_t LineBytes = 16;

std::size_t NextCut(std::string_view data, std::size_t start) {
    if (data.size() - start <= LineBytes) return data.size();
    std::size_t cut = start + LineBytes;
    bool outside = true;
    for (std::size_t at = start; at < start + LineBytes; ++at) {
        if (data[at] != '"') continue;
        outside = !outside;
        cut = outside ? at + 1 : at;
    }
    // A quoted text longer than the window that opens at its very start.
    return cut == start ? start + LineBytes : cut;
}

} // namespace

int LinesEndingInK(std::string_view message) {
    int lines = 0;
    for (std::size_t start = 0; start < message.size();) {
        const std::size_t cut = NextCut(message, start);
        if (message[cut - 1] == 'K') ++lines;
        start = cut;
    }
    return lines;
}
