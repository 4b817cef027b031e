#pragma once

#include "sim/LineAnswer.h"
#include "sim/ProgrammingSection.h"
#include "sim/RegisterMemory.h"
#include "sim/SaleKeys.h"

#include <optional>
#include <string>
#include <vector>

namespace vemo::sim {

// The register's keyboard as the station drives it. Lines arrive cut at 16
// bytes wherever the station's queue cut them, so the keys are taken as one
// stream: digits build an entry, "=" enters it as a field, K clears, the
// total key ends a section or a receipt. A control byte (0x05, 0x0A, 0x0C)
// opens a data request. What the fields mean depends on the first one:
// a section code opens a programming section, 627 opens or closes a
// programming session, 508/502/506 and "c=505=" zero counters, "D113=="
// asks the register to identify itself.
class KeyInterpreter {
  public:
    explicit KeyInterpreter(RegisterMemory& memory) : memory(memory), sale(memory) {}

    LineAnswer takeLine(const std::string& line);
    void setHour(int hour) { sale.setHour(hour); }
    bool inProgrammingSession() const { return programming; }
    int lastItemDepartment() const { return sale.lastItemDepartment(); }

  private:
    void key(char c);
    void enterField();
    void clearKey();
    void startRequest(char control);
    void requestKey(char c);
    void finishRequest();
    void refuse();
    bool passwordMatches(size_t position) const;
    void runCommand();

    RegisterMemory& memory;
    SaleKeys sale;
    std::optional<ProgrammingSection> section;
    std::string entry;
    std::vector<std::string> fields;
    bool identifyKey = false;
    bool quoting = false;
    std::string quoted;
    char requestControl = 0;
    bool programming = false;
    LineAnswer answer;
    bool lineDone = false;
    // A record has begun ('=' keyed) and no command or sale key has
    // followed: the station's record that ends a programming section, also
    // sent to a register it was reading when a transfer is aborted. Its
    // total key ends the section; it never pays the receipt the operator
    // has open.
    bool controlLine = false;
    bool recordEnding = false; // its total key taken; its next K ends it
    // A section closed by itself (its last value taken, or refused): the
    // total key the station sends after it still ends that section.
    bool sectionEnding = false;
};

} // namespace vemo::sim
