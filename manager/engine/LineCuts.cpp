/*
 * Counts the lines the link library's cutter splits a message into, and those ending in K.
 */
#include "engine/LineCuts.h"

#include "LineCutter.h"

#include <cstdint>

int LinesEndingInK(std::string_view message) {
    const auto* data = reinterpret_cast<const uint8_t*>(message.data());
    const int length = static_cast<int>(message.size());
    int lines = 0;
    for (int start = 0; start < length;) {
        const int cut = vemo::link::NextLineCut(data, length, start);
        // Each cut lies one past its line's last byte, so data[cut - 1] is that byte.
        if (data[cut - 1] == 'K') ++lines;
        start = cut;
    }
    return lines;
}

int LineCount(std::string_view message) {
    const auto* data = reinterpret_cast<const uint8_t*>(message.data());
    const int length = static_cast<int>(message.size());
    int lines = 0;
    for (int start = 0; start < length; ++lines)
        start = vemo::link::NextLineCut(data, length, start);
    // An empty message still counts as one line.
    return lines == 0 ? 1 : lines;
}
