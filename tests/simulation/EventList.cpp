/*
 * Writes an event list as text and reads one back. ToText emits the comment lines, one world line
 * with the shop's seed, register count, active cashiers and receipt-line registers, then one line
 * per event. ReadEventList parses that form. It skips blank and # lines, fills the ShopConfig from
 * world lines and hands every other line to EventFromText. It stops at the first bad line, with
 * the error naming the path and the line number.
 */
#include "EventList.h"

#include <fstream>
#include <sstream>

namespace vemo::simulation {

std::string ToText(const EventList& list) {
    std::ostringstream out;
    for (const std::string& comment : list.comments)
        out << "# " << comment << "\n";
    out << "world seed=" << list.config.seed << " registers=" << list.config.registers
        << " cashiers=" << list.config.activeCashiers << " receipt-lines=";
    std::string shown;
    // receiptLines is a bit mask indexed by register number, with bit 0 unused. For example, mask
    // 10 (bits 1 and 3) with three registers prints "1,3".
    for (int ecr = 1; ecr <= list.config.registers; ++ecr)
        if (list.config.receiptLines & (1 << ecr))
            shown += (shown.empty() ? "" : ",") + std::to_string(ecr);
    // An empty mask is written as "none", which RegisterMask reads back as 0.
    out << (shown.empty() ? "none" : shown) << "\n";
    for (const Event& event : list.events)
        out << ToText(event) << "\n";
    return out.str();
}

namespace {

// "1,3" or "none".
int RegisterMask(const std::string& text) {
    // Sets bit n for each listed register n, so "1,3" gives 2|8 = 10 and "none" gives 0. A piece
    // that is not a number makes stoi throw, which the caller reports as a bad world field.
    int mask = 0;
    std::istringstream list(text);
    for (std::string ecr; std::getline(list, ecr, ',');)
        if (ecr != "none") mask |= 1 << std::stoi(ecr);
    return mask;
}

} // namespace

std::optional<EventList> ReadEventList(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot be read";
        return std::nullopt;
    }
    EventList list;
    bool world = false;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // Drops a trailing carriage return so files with CRLF line ends read the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // Line numbers count every line from 1, comments and blank lines included.
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (line.rfind("world", 0) == 0) {
            std::istringstream fields(line.substr(5));
            for (std::string field; fields >> field;) {
                const auto equals = field.find('=');
                const std::string key = field.substr(0, equals);
                const std::string value =
                    equals == std::string::npos ? "" : field.substr(equals + 1);
                try {
                    if (key == "seed")
                        list.config.seed = std::stoull(value);
                    else if (key == "registers")
                        list.config.registers = std::stoi(value);
                    else if (key == "cashiers")
                        list.config.activeCashiers = std::stoi(value);
                    else if (key == "receipt-lines")
                        list.config.receiptLines = RegisterMask(value);
                    else
                        throw std::invalid_argument(key);
                } catch (const std::exception&) {
                    *error = where + "bad world field \"" + field + "\"";
                    return std::nullopt;
                }
            }
            // Checked after all fields are read, so their order on the line does not matter. The
            // checker's per-register arrays hold registers 1 to 8.
            if (list.config.registers < 1 || list.config.registers > 8) {
                *error = where + "registers must be 1 to 8";
                return std::nullopt;
            }
            // A later world line is accepted too and overwrites the fields it gives again.
            world = true;
            continue;
        }
        std::string why;
        auto event = EventFromText(line, &why);
        if (!event) {
            *error = where + why;
            return std::nullopt;
        }
        list.events.push_back(*event);
    }
    if (!world) {
        *error = path + ": no world line";
        return std::nullopt;
    }
    return list;
}

} // namespace vemo::simulation
