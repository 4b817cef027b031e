#include "Acknowledgement.h"

namespace vemo::link {

int BuildAcknowledgement(const uint8_t* line, int length, uint8_t* reply) {
    if (length == 0) return 0;
    uint8_t first = line[0];
    uint8_t last = line[length - 1];
    if (first == '!' || first == 'E' || first == 'G' || last == '!' || last == '#') return 0;
    if (first == '"') {
        // A quoted line is answered without its opening quote, each further
        // quote turned into the letter I.
        for (int i = 1; i < length; ++i)
            reply[i - 1] = line[i] == '"' ? 'I' : line[i];
        return length - 1;
    }
    for (int i = 0; i < length; ++i)
        reply[i] = line[i];
    return length;
}

} // namespace vemo::link
