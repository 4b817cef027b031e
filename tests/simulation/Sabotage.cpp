/*
 * Keeps a fixed table of the sabotages, each with its name, what it does and the invariants that
 * should catch it, and looks entries up by name or by value. A single file-local value holds the
 * sabotage now in force: SetSabotage writes it and CurrentSabotage reads it.
 */
#include "Sabotage.h"

namespace vemo::simulation {
namespace {
// File-local, so only SetSabotage and CurrentSabotage touch it. It starts as None and keeps
// whatever was set last for the rest of the process.
Sabotage current = Sabotage::None;
} // namespace

const std::vector<SabotageInfo>& Sabotages() {
    // Built once on the first call and never changed, so the pointers InfoOf hands out stay valid
    // for the whole run. Sabotage::None has no entry here: SabotageNamed("none") gives nullopt and
    // InfoOf(None) gives null.
    static const std::vector<SabotageInfo> all = {
        {Sabotage::WrongPrice,
         "wrong-price",
         "a sale's reply carries its price plus one",
         {"bookings"}},
        {Sabotage::BookedTwice,
         "booked-twice",
         "a row written to the table holds its new sales amount twice over",
         {"bookings"}},
        {Sabotage::OtherTable,
         "other-table",
         "the station sells from the table the operator did not load",
         {"bookings"}},
        {Sabotage::RefusalIgnored,
         "refusal-ignored",
         "a 'G' from a register never reaches the station",
         {"bookings", "zero-claim"}},
        {Sabotage::ZeroUnread,
         "zero-unread",
         "a zero message goes to a register its report did not read as well",
         {"zero"}},
        {Sabotage::ZeroWider,
         "zero-wider",
         "a zero message also clears the register's totals",
         {"zero"}},
        {Sabotage::ZeroNarrower,
         "zero-narrower",
         "a zero message clears the totals instead of what its report showed",
         {"zero", "zero-claim"}},
        {Sabotage::NameAltered,
         "name-altered",
         "a programming line of names carries another first character",
         {"programming"}},
        {Sabotage::ReportOffByOne,
         "report-off-by-one",
         "a register's departments dump says one cent more for department 1 than it holds",
         {"report"}},
        {Sabotage::LineDropped,
         "line-dropped",
         "the first name line of a programming run never reaches a register",
         {"programming"}},
        {Sabotage::ClosingTwice,
         "closing-twice",
         "a register's second closing is given its first number again (with --closings)",
         {"closings"}},
    };
    return all;
}

std::optional<Sabotage> SabotageNamed(const std::string& name) {
    // A linear search on the exact, case-sensitive name; for example, "zero-wider" gives
    // Sabotage::ZeroWider.
    for (const SabotageInfo& info : Sabotages())
        if (name == info.name) return info.sabotage;
    return std::nullopt;
}

const SabotageInfo* InfoOf(Sabotage sabotage) {
    for (const SabotageInfo& info : Sabotages())
        if (info.sabotage == sabotage) return &info;
    return nullptr;
}

const char* NameOf(Sabotage sabotage) {
    for (const SabotageInfo& info : Sabotages())
        if (info.sabotage == sabotage) return info.name;
    // Reached for None, or for any value without an entry in the table.
    return "none";
}

void SetSabotage(Sabotage sabotage) {
    current = sabotage;
}

Sabotage CurrentSabotage() {
    return current;
}

} // namespace vemo::simulation
