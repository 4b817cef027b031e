/*
 * Runs the operator's console. run splits each line into a command word, a register number and the
 * rest of the line, then hands them to the matching RegisterEmulator call. show prints one table
 * of a register's memory or its status. The help text is also printed at the end of ecrsim's
 * usage.
 */
#include "CommandLoop.h"

#include <cstdlib>
#include <iomanip>
#include <ostream>
#include <random>
#include <sstream>

namespace vemo::sim {

const char* CommandLoop::help() {
    return "commands (N is a register number, 1 to the number started):\n"
           "  keys N TEXT        type keys, e.g. keys 1 12345I, keys 1 3*12345I, keys 1 "
           "\"8001234567895\"\n"
           "  receipt N TEXT     print a receipt line\n"
           "  signon N           send the identification message\n"
           "  show N WHAT        WHAT: plu, dept, cashiers, totals, lines, model, status\n"
           "  silent N [BYTES]   fall silent now, or after BYTES more bytes\n"
           "  speak N            end the silence\n"
           "  garbage N COUNT    send COUNT random bytes\n"
           "  break N            put a pause of over 800 ms into the next dump\n"
           "  refuse N           answer the next line with G\n"
           "  refuse-late N      take the next line as if well, refuse it with E after the\n"
           "                     station's lone CR\n"
           "  throttle N on|off  send at the port's baud rate\n"
           "  unplug N           close the port for good\n"
           "  replug N           a new port for the register (see ports)\n"
           "  ports              list the slave paths\n"
           "  help, quit\n";
}

bool CommandLoop::run(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    int number = 0;
    words >> command;
    // A blank line is ignored and keeps the loop going. Only quit and exit return false; every
    // other line returns true, even a faulty one.
    if (command.empty()) return true;
    if (command == "quit" || command == "exit") return false;
    if (command == "help") {
        out << help();
        return true;
    }
    // help and ports are the only commands that take no register number.
    if (command == "ports") {
        for (int n = 1; n <= emulator.registerCount(); ++n)
            out << n << " " << emulator.slavePath(n) << "\n";
        return true;
    }
    // A missing or non-numeric number leaves 0, which is reported as "no register 0".
    words >> number;
    if (number < 1 || number > emulator.registerCount()) {
        out << "no register " << number << "\n";
        return true;
    }
    std::string rest;
    // std::ws drops the blanks after the number, and the rest keeps its inner spaces, so the keys
    // text reaches the emulator as typed.
    std::getline(words >> std::ws, rest);
    if (command == "keys")
        emulator.typeKeys(number, rest);
    else if (command == "receipt")
        emulator.printReceiptLine(number, rest);
    else if (command == "signon")
        emulator.signOn(number);
    else if (command == "show")
        show(number, rest);
    else if (command == "silent")
        emulator.fallSilent(number, static_cast<size_t>(std::atol(rest.c_str())));
    else if (command == "speak")
        emulator.speakAgain(number);
    else if (command == "garbage") {
        // A new engine is seeded from random_device for each command, and each byte is the low
        // eight bits of a 32-bit draw. A count that is not a number gives no bytes.
        std::mt19937 random(std::random_device{}());
        std::vector<uint8_t> bytes(static_cast<size_t>(std::atoi(rest.c_str())));
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(random());
        emulator.sendRawBytes(number, bytes);
    } else if (command == "break")
        emulator.breakNextFrame(number);
    else if (command == "refuse")
        emulator.refuseNext(number);
    else if (command == "refuse-late")
        emulator.refuseNext(number, true);
    else if (command == "throttle")
        emulator.throttle(number, rest != "off");
    else if (command == "unplug")
        emulator.unplug(number);
    else if (command == "replug") {
        // The new path is printed at once, as the ports command would show it.
        emulator.replug(number);
        out << emulator.slavePath(number) << "\n";
    } else
        out << "unknown command; try help\n";
    return true;
}

void CommandLoop::show(int number, const std::string& what) {
    // The memory is held by value here, so the whole table is printed from one copy.
    RegisterMemory memory = emulator.memory(number);
    if (what == "plu") {
        for (size_t i = 0; i < memory.plus.size(); ++i) {
            const PluItem& p = memory.plus[i];
            // Unused slots (no description, no price, nothing sold) are skipped. Numbers are shown
            // from 1, matching the PLU numbers the keys take.
            if (p.description.empty() && p.price == 0 && p.soldQuantity == 0) continue;
            // std::left applies only to the name, and std::right is restored after it, because the
            // manipulator persists and the next row's number must be right-aligned again. Sold
            // quantity is kept in thousandths, hence the division by 1000.
            out << std::setw(4) << i + 1 << " " << std::left << std::setw(11) << p.description
                << std::right << " dept " << p.department + 1 << " price " << p.price
                << (p.openPrice ? " open" : "") << " sold " << p.soldQuantity / 1000.0 << " amount "
                << p.soldAmount << " stock " << p.stock << " code " << p.barCode << "\n";
        }
    } else if (what == "dept") {
        // Departments and VAT codes are shown from 1, while the memory keeps them from 0. At most
        // 16 departments are shown, whatever the model says.
        for (size_t d = 0; d < memory.model.departmentCount && d < 16; ++d) {
            const DepartmentItem& dept = memory.departments[d];
            out << std::setw(2) << d + 1 << " " << std::left << std::setw(11) << dept.description
                << std::right << " vat " << dept.vatCode + 1 << " price " << dept.price
                << " amount " << dept.soldAmount << " items " << dept.itemsSold << "\n";
        }
    } else if (what == "cashiers") {
        for (size_t c = 0; c < 20; ++c) {
            const CashierItem& k = memory.cashiers[c];
            out << std::setw(2) << c + 1 << " " << std::left << std::setw(10) << k.name
                << std::right << " gross " << k.gross << " cash " << k.cash << " loan " << k.loan
                << " pickup " << k.pickup << "\n";
        }
    } else if (what == "totals") {
        const SalesCounters& t = memory.totals;
        out << "net " << t.dailyNetTotal << " cash " << t.cashAmount << " (" << t.cashCount
            << ") voids " << t.voidAmount << " (" << t.voidCount << ")\n";
        // Only hours that have receipts are listed.
        for (size_t h = 0; h < 24; ++h)
            if (t.hourReceipts[h] != 0)
                out << "hour " << h << ": " << t.hourReceipts[h] << " " << t.hourAmount[h] << "\n";
    } else if (what == "lines") {
        // At most 8 header lines are shown, fewer if the model has fewer.
        for (size_t i = 0; i < memory.model.headerLineCount && i < 8; ++i)
            out << "header " << i + 1 << ": " << memory.headerLines[i] << "\n";
        out << "trailer: " << memory.trailerLine << "\n";
        for (size_t i = 0; i < 10; ++i)
            out << "message " << i + 1 << ": " << memory.messages[i] << "\n";
    } else if (what == "model") {
        const ModelParameters& m = memory.model;
        out << "model " << m.modelCode << "-" << m.typeCode << " PLUs " << m.pluCount
            << " departments " << int(m.departmentCount) << " header lines "
            << int(m.headerLineCount) << " currencies " << int(m.currencyCount) << " password "
            << (memory.password.empty() ? "none" : memory.password) << "\n";
    } else {
        // Any other WHAT ends here, "status" included, so a misspelt table name shows the status.
        RegisterStatus s = emulator.status(number);
        out << (s.signedOn ? "signed on" : "not signed on") << (s.silent ? ", silent" : "")
            << (s.unplugged ? ", unplugged" : "") << "; lines in " << s.linesReceived.size()
            << ", dumps " << s.dumpsSent.size() << ", E " << s.enteredSent << ", G "
            << s.refusedSent << ", acks right " << s.acknowledgementsRight << " wrong "
            << s.acknowledgementsWrong << " missing " << s.acknowledgementsMissing << "\n";
    }
}

} // namespace vemo::sim
