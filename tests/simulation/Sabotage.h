#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vemo::simulation {

// One deliberate fault put into the station at a seam of the simulation (the
// link between station and registers, the table's disk, the operator's
// hand), never in the station's own code: a run with it must break an
// invariant, or the oracle is blind to that kind of fault.
enum class Sabotage {
    None,
    WrongPrice,     // a sale's reply carries its price plus one
    BookedTwice,    // a row written to the table holds its new sales amount twice over
    OtherTable,     // the station sells from the table the operator did not load
    RefusalIgnored, // a 'G' from a register never reaches the station
    ZeroUnread,     // a zero message goes to a register its report did not read as well
    ZeroWider,      // a zero message also clears the register's totals
    ZeroNarrower,   // a zero message clears the totals instead of what its report showed
    NameAltered,    // a programming line of names carries another first character
    ReportOffByOne, // a register's departments dump says one cent more than its memory
    LineDropped,    // the first name line of a programming run never reaches a register
    ClosingTwice,   // a register's second closing is given its first number again
};

struct SabotageInfo {
    Sabotage sabotage;
    const char* name;
    const char* what;
    // The invariants that judge this kind of fault: a run is caught only by
    // one of them, not by whatever else the fault happens to upset first.
    std::vector<std::string> caughtBy;
};

const std::vector<SabotageInfo>& Sabotages();
std::optional<Sabotage> SabotageNamed(const std::string& name);
const char* NameOf(Sabotage sabotage);
const SabotageInfo* InfoOf(Sabotage sabotage);

// The fault every World made from now on carries (None by default).
void SetSabotage(Sabotage sabotage);
Sabotage CurrentSabotage();

} // namespace vemo::simulation
