#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vemo::sim {

// What the register says back after it has taken one line of keys.
struct LineAnswer {
    enum class Kind {
        Ready,    // a lone CR: the next line may come
        Entered,  // "E": a key sequence ending in K was carried out
        Refused,  // "G": wrong password or service code, unknown request
        Identify, // the "!" identification message
        Dump,     // one binary frame, then ready
    };
    Kind kind = Kind::Ready;
    int requestCode = 0;
    std::vector<uint8_t> dump;
    std::vector<std::string> receiptLines;
};

} // namespace vemo::sim
