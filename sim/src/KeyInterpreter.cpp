#include "sim/KeyInterpreter.h"

#include "sim/DumpEncoder.h"
#include "sim/RegisterCharacterSet.h"

#include <cstdlib>

namespace vemo::sim {
namespace {

constexpr const char* kServiceCode = "73184";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

LineAnswer KeyInterpreter::takeLine(const std::string& line) {
    answer = LineAnswer{};
    lineDone = false;
    std::size_t from = 0;
    // A line that opens with "=K" is a record (the abort record "=KXK"):
    // it ends a programming section it comes into, and its total key is
    // the record's, never the one that pays an open receipt.
    // (A later line of a long command, cut where "=K" begins a line, goes
    // on with the command's fields instead.)
    if (line.rfind("=K", 0) == 0 && !quoting && requestControl == 0 && fields.empty() &&
        entry.empty() && !identifyKey) {
        if (section) section.reset();
        sectionEnding = false;
        entry.clear();
        fields.clear();
        controlLine = true;
        from = 1;
    }
    for (std::size_t i = from; i < line.size(); ++i) {
        if (lineDone) break;
        key(line[i]);
    }
    // A key sequence that ends in K gets "E" once it has been carried out;
    // the other answers take precedence.
    if (answer.kind == LineAnswer::Kind::Ready && !line.empty() && line.back() == 'K' && !quoting)
        answer.kind = LineAnswer::Kind::Entered;
    answer.receiptLines = sale.takeReceiptLines();
    return answer;
}

void KeyInterpreter::refuse() {
    answer.kind = LineAnswer::Kind::Refused;
    if (section) sectionEnding = true;
    section.reset();
    fields.clear();
    entry.clear();
    requestControl = 0;
    identifyKey = false;
    sale.clear();
    // The rest of the line belongs to the refused record.
    lineDone = true;
}

void KeyInterpreter::key(char c) {
    if (quoting) {
        if (c == '"') {
            quoting = false;
            sale.setDescription(RegisterCharacterSet::printedDescription(quoted));
        } else {
            quoted.push_back(c);
        }
        return;
    }
    if (requestControl != 0) {
        requestKey(c);
        return;
    }
    if (c == 0x05 || c == 0x0A || c == 0x0C) {
        startRequest(c);
        return;
    }
    if (isDigit(c) || c == '.' || (c == '-' && section && entry.empty())) {
        entry.push_back(c);
        return;
    }
    if (c == '=') {
        // A record begins with '=' before anything was keyed: not the
        // request to identify itself (D113==), nor a command's fields.
        if (entry.empty() && fields.empty() && !identifyKey && !section) controlLine = true;
        enterField();
        return;
    }
    if (c == 'X' || c == 'm') {
        if (section)
            section.reset();
        else if (sectionEnding)
            sectionEnding = false;
        else if (!controlLine)
            sale.press(c, entry);
        else
            recordEnding = true;
        entry.clear();
        fields.clear();
        return;
    }
    if (c == 'K') {
        clearKey();
        return;
    }
    // The station's question after a broken message: the register leaves a
    // section it was cut off in (the station starts afresh with it too)
    // rather than taking the question's digits for the section's values.
    if (c == 'D' && section && entry.empty()) {
        section.reset();
        sectionEnding = false;
        identifyKey = true;
        return;
    }
    if (section) return; // no other key means anything inside a section
    if (c == 'D') {
        identifyKey = true;
        return;
    }
    if (c == '"') {
        controlLine = false;
        quoting = true;
        quoted.clear();
        return;
    }
    if (c == '*' || c == '-' || c == 'L' || c == 'F' || c == 'I' || (c >= 'P' && c <= 'W')) {
        controlLine = false;
        sectionEnding = false;
        sale.press(c, entry);
        entry.clear();
        fields.clear();
        if (sale.takeRefusal()) refuse();
    }
}

void KeyInterpreter::enterField() {
    std::string field = entry;
    entry.clear();
    if (section) {
        if (section->enter(field) == ProgrammingSection::Outcome::Refused) {
            refuse();
        } else if (!section->isOpen()) {
            section.reset();
            sectionEnding = true;
        }
        return;
    }
    if (field.empty() && fields.empty() && !identifyKey) return;
    fields.push_back(field);
    if (identifyKey && fields.size() == 2) {
        if (fields[0] == "113") answer.kind = LineAnswer::Kind::Identify;
        fields.clear();
        identifyKey = false;
        return;
    }
    if (fields.size() == 1 && !identifyKey) {
        int code = std::atoi(fields[0].c_str());
        if (fields[0].size() == 3 && ProgrammingSection::isSectionCode(code)) {
            fields.clear();
            section.emplace(code, memory);
            sectionEnding = false;
            if (!section->isOpen()) {
                section.reset();
                sectionEnding = true;
            }
        }
    }
}

// K carries out the command keyed since the last K, then clears.
void KeyInterpreter::clearKey() {
    if (section) section.reset();
    sectionEnding = false;
    // The K after the record's total key ends the record: the total key
    // typed after it is the operator's again.
    if (recordEnding) controlLine = recordEnding = false;
    entry.clear();
    if (!fields.empty()) {
        runCommand();
        controlLine = false;
    }
    fields.clear();
    identifyKey = false;
    sale.clear();
}

bool KeyInterpreter::passwordMatches(size_t position) const {
    if (memory.password.empty()) return true;
    return position < fields.size() && fields[position] == memory.password;
}

void KeyInterpreter::runCommand() {
    const bool withPassword = !memory.password.empty();
    const std::string& first = fields[0];
    if (first == "627") {
        if (!passwordMatches(1)) return refuse();
        programming = fields.back() == "0";
        return;
    }
    if (first == "508") {
        if (!passwordMatches(1) || fields.size() < 3) return refuse();
        size_t at = fields.size() >= 4 ? fields.size() - 2 : 1;
        long from = std::atol(fields[at].c_str());
        long count = at + 1 < fields.size() ? std::atol(fields[at + 1].c_str())
                                            : static_cast<long>(memory.plus.size());
        for (long n = from < 1 ? 1 : from;
             n <= count && static_cast<size_t>(n) <= memory.plus.size(); ++n) {
            memory.plus[static_cast<size_t>(n - 1)].soldQuantity = 0;
            memory.plus[static_cast<size_t>(n - 1)].soldAmount = 0;
        }
        return;
    }
    if (first == "502") {
        if (!passwordMatches(1)) return refuse();
        for (DepartmentItem& dept : memory.departments) {
            dept.soldAmount = 0;
            dept.itemsSold = 0;
        }
        return;
    }
    if (first == "506") {
        if (!passwordMatches(1)) return refuse();
        memory.totals = SalesCounters{};
        return;
    }
    if (fields.size() >= 2 && fields[1] == "505") {
        if (withPassword && !passwordMatches(2)) return refuse();
        long cashier = std::atol(first.c_str());
        if (cashier >= 1 && cashier <= 20) {
            CashierItem& c = memory.cashiers[static_cast<size_t>(cashier - 1)];
            std::string name = c.name;
            c = CashierItem{};
            c.name = name;
        }
    }
}

// A data request ends whatever programming or sale was half keyed.
void KeyInterpreter::startRequest(char control) {
    section.reset();
    sectionEnding = false;
    sale.clear();
    identifyKey = false;
    requestControl = control;
    fields.clear();
    entry.clear();
}

void KeyInterpreter::requestKey(char c) {
    if (isDigit(c)) {
        entry.push_back(c);
        return;
    }
    if (c != '=') {
        // Not a request after all: forget it.
        requestControl = 0;
        fields.clear();
        entry.clear();
        return;
    }
    fields.push_back(entry);
    entry.clear();
    size_t needed = requestControl == 0x0C ? 3 : 2;
    if (fields.size() == needed) finishRequest();
}

void KeyInterpreter::finishRequest() {
    char control = requestControl;
    requestControl = 0;
    std::vector<std::string> request;
    request.swap(fields);
    if (control == 0x05) {
        // The opening record: the register gets ready to dump.
        if (request[0] != "204") refuse();
        return;
    }
    const std::string& code = control == 0x0C ? request[1] : request[0];
    const std::string& service = request.back();
    if (service != kServiceCode) return refuse();
    int requestCode = std::atoi(code.c_str());
    auto dump = DumpEncoder::dumpFor(requestCode, memory);
    if (!dump) return refuse();
    answer.kind = LineAnswer::Kind::Dump;
    answer.requestCode = requestCode;
    answer.dump = std::move(*dump);
}

} // namespace vemo::sim
