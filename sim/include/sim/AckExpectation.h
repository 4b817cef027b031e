#pragma once

#include <string>
#include <vector>

namespace vemo::sim {

// What the station sends back for a text line the register sent. A line
// that starts with digits has them echoed at once; the rest is answered
// only after the register's next CR, so that step asks the register to
// pull it. The station may answer with its own message instead of the
// echo: that is the normal reply to keys it handles itself.
struct AckStep {
    std::string text;       // the expected line, without its CR
    bool pullFirst = false; // send a lone CR before it can come
};

class AckExpectation {
  public:
    static std::vector<AckStep> forTextLine(const std::string& line);
    // The reply to a line whose leading digits are already answered.
    static std::string replyTo(const std::string& rest);
};

} // namespace vemo::sim
