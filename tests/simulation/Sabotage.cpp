#include "Sabotage.h"

namespace vemo::simulation {
namespace {
Sabotage current = Sabotage::None;
} // namespace

const std::vector<SabotageInfo>& Sabotages() {
    static const std::vector<SabotageInfo> all = {
        {Sabotage::WrongPrice, "wrong-price", "a sale's reply carries its price plus one"},
        {Sabotage::BookedTwice, "booked-twice",
         "a row written to the table holds its new sales amount twice over"},
        {Sabotage::OtherTable, "other-table",
         "the station sells from the table the operator did not load"},
        {Sabotage::RefusalIgnored, "refusal-ignored",
         "a 'G' from a register never reaches the station"},
        {Sabotage::ZeroUnread, "zero-unread",
         "a zero message goes to a register its report did not read as well"},
        {Sabotage::ZeroWider, "zero-wider", "a zero message also clears the register's totals"},
        {Sabotage::ZeroNarrower, "zero-narrower",
         "a zero message clears the totals instead of what its report showed"},
        {Sabotage::NameAltered, "name-altered",
         "a programming line of names carries another first character"},
    };
    return all;
}

std::optional<Sabotage> SabotageNamed(const std::string& name) {
    for (const SabotageInfo& info : Sabotages())
        if (name == info.name) return info.sabotage;
    return std::nullopt;
}

const char* NameOf(Sabotage sabotage) {
    for (const SabotageInfo& info : Sabotages())
        if (info.sabotage == sabotage) return info.name;
    return "none";
}

void SetSabotage(Sabotage sabotage) {
    current = sabotage;
}

Sabotage CurrentSabotage() {
    return current;
}

} // namespace vemo::simulation
