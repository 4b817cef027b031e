/*
 * Turns an Event into one text line and back. A line holds the kind's name, ecr= for register
 * events, the fields that kind uses, and wait=. KindNames and CommandNames serve both directions,
 * so every name written can be parsed again. Command codes with no name are written as their
 * number and parsed back with stoi. A register mask is written as a comma list of ecr numbers, or
 * "none".
 */
#include "Event.h"

#include "engine/CommandCode.h"
#include "engine/programming/ConfigureCommands.h"

#include <map>
#include <sstream>

namespace vemo::simulation {
namespace {

using Kind = Event::Kind;

// Both directions search this table linearly, so each name must be unique and the order does not
// matter.
const std::vector<std::pair<Kind, std::string>>& KindNames() {
    static const std::vector<std::pair<Kind, std::string>> names = {
        {Kind::Scan, "scan"},
        {Kind::Keys, "keys"},
        {Kind::UnknownCode, "unknown-code"},
        {Kind::OwnPlu, "own-plu"},
        {Kind::Repeat, "repeat"},
        {Kind::Void, "void"},
        {Kind::Total, "total"},
        {Kind::ReceiptLine, "receipt-line"},
        {Kind::Refuse, "refuse"},
        {Kind::FallSilent, "fall-silent"},
        {Kind::SpeakAgain, "speak-again"},
        {Kind::SwitchOff, "switch-off"},
        {Kind::SwitchOn, "switch-on"},
        {Kind::GetData, "get-data"},
        {Kind::Configure, "configure"},
        {Kind::Report, "report"},
        {Kind::Confirm, "confirm"},
        {Kind::Cancel, "cancel"},
        {Kind::SaveReport, "save-report"},
        {Kind::Zeroize, "zeroize"},
        {Kind::Abort, "abort"},
        {Kind::LoadConf, "load-conf"},
        {Kind::SaveConf, "save-conf"},
        {Kind::LoadTable, "load-table"},
    };
    return names;
}

// Menu items by the words of their menus.
const std::map<std::string, int>& CommandNames() {
    static const std::map<std::string, int> names = {
        {"plu", Command::GetPlu},
        {"departments", Command::GetDepartments},
        {"cashiers", Command::GetCashiers},
        {"messages", Command::GetMessages},
        {"vat-options", Command::GetVatOptions},
        {"all", Command::GetAllData},
        {"currencies", Command::GetCurrencies},
        {"header", Command::ConfigureHeader},
        {"trailer-messages", Command::ConfigureMessages},
        {"vat-rates", Command::ConfigureVatRates},
        {"cashier-names", Command::ConfigureCashiers},
        {"department-data", Command::ConfigureDepartments},
        {"plu-data", Command::ConfigurePlu},
        {"options", Command::ConfigureOptions},
        {"tenders", Command::ConfigureCurrencies},
        {"all-data", Command::ConfigureAllData},
        {"plu-prices", Command::ConfigurePluPrices},
        {"total-sales", Command::TotalSalesReport},
        {"plu-sales", Command::PluSalesReport},
        {"department-sales", Command::DepartmentsReport},
        {"cashier-sales", Command::CashiersReport},
    };
    return names;
}

std::string CommandName(int code) {
    // The map iterates alphabetically, so if two names shared a code, the alphabetically first
    // would be printed. A code with no name falls back to its number.
    for (const auto& [name, value] : CommandNames())
        if (value == code) return name;
    return std::to_string(code);
}

// Bit n stands for register n, and bit 0 is never read. For example, mask 10 (bits 1 and 3) gives
// "1,3", mask 0 gives "none", and bits above 8 are not printed.
std::string MaskText(int mask) {
    std::string text;
    for (int ecr = 1; ecr <= 8; ++ecr)
        if (mask & (1 << ecr)) text += (text.empty() ? "" : ",") + std::to_string(ecr);
    return text.empty() ? "none" : text;
}

} // namespace

std::string ToText(const Event& event) {
    std::ostringstream out;
    for (const auto& [kind, name] : KindNames())
        if (kind == event.kind) out << name;
    // AtRegister holds for the kinds up to SwitchOn, so station events carry no ecr field.
    if (event.AtRegister()) out << " ecr=" << event.ecr;
    switch (event.kind) {
    case Kind::Scan:
        out << " article=" << event.article;
        break;
    case Kind::Keys:
        out << " article=" << event.article;
        // qty and negate are written only when they differ from their defaults, so an omitted
        // field parses back to the same value.
        if (event.quantity != 1) out << " qty=" << event.quantity;
        if (event.negate) out << " negate";
        break;
    case Kind::UnknownCode:
    case Kind::OwnPlu:
    case Kind::LoadTable:
        out << " number=" << event.number;
        break;
    case Kind::Refuse:
        // The refusal code is written as its character (for example 'E'), and the parser takes the
        // first character of the value back.
        out << " with=" << static_cast<char>(event.number);
        if (event.late) out << " late";
        break;
    case Kind::FallSilent:
    case Kind::SwitchOff:
        out << " after=" << event.number;
        break;
    case Kind::GetData:
    case Kind::Configure:
    case Kind::Report:
        out << " item=" << CommandName(event.number);
        break;
    case Kind::Confirm:
        out << " ecrs=" << MaskText(event.number);
        break;
    default:
        break;
    }
    // wait is divided by Millis here and multiplied by Millis when parsed, so the line carries it
    // in those units.
    out << " wait=" << event.wait / Millis;
    return out.str();
}

std::optional<Event> EventFromText(const std::string& line, std::string* error) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    Event event;
    bool known = false;
    for (const auto& [kind, name] : KindNames())
        if (name == word) event.kind = kind, known = true;
    if (!known) {
        *error = "unknown event \"" + word + "\"";
        return std::nullopt;
    }
    while (in >> word) {
        const auto equals = word.find('=');
        const std::string key = word.substr(0, equals);
        // A word without '=' gets an empty value. That suits negate and late, but keys parsed with
        // stoi then throw and are reported as a bad value.
        const std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
        try {
            if (key == "ecr") {
                event.ecr = std::stoi(value);
            } else if (key == "article") {
                event.article = value;
            } else if (key == "qty") {
                event.quantity = std::stoi(value);
            } else if (key == "negate") {
                event.negate = true;
            } else if (key == "late") {
                event.late = true;
            } else if (key == "number" || key == "after") {
                event.number = std::stoi(value);
            } else if (key == "with") {
                event.number = value.empty() ? 0 : value[0];
            } else if (key == "item") {
                const auto found = CommandNames().find(value);
                // The value may be a menu name or a raw code, mirroring CommandName's fallback to
                // a number.
                event.number = found != CommandNames().end() ? found->second : std::stoi(value);
            } else if (key == "ecrs") {
                event.number = 0;
                std::istringstream list(value);
                std::string ecr;
                while (std::getline(list, ecr, ','))
                    if (ecr != "none") event.number |= 1 << std::stoi(ecr);
            } else if (key == "wait") {
                event.wait = static_cast<Micros>(std::stoll(value)) * Millis;
            } else {
                *error = "unknown field \"" + key + "\"";
                return std::nullopt;
            }
        } catch (const std::exception&) {
            *error = "bad value in \"" + word + "\"";
            return std::nullopt;
        }
    }
    return event;
}

} // namespace vemo::simulation
