#pragma once

#include "SimClock.h"

#include <optional>
#include <string>
#include <vector>

namespace vemo::simulation {

// One thing that happens in the shop, followed by a stretch of simulated
// time in which the station and the registers go on by themselves. Events
// name what a person does (a scan, a menu item, a register switched off),
// never bytes or the station's inner state, so that an event list still
// means the same after the station's code has changed.
struct Event {
    enum class Kind {
        // At a register.
        Scan,        // a code read by the scanner: article
        Keys,        // a code keyed with I: article, quantity, negate
        UnknownCode, // a code keyed that the table does not know: number 1..3
        OwnPlu,      // a short code, the register's own PLU: number
        Repeat,      // I alone
        Void,        // L alone
        Total,       // the total key: the receipt is paid
        ReceiptLine, // the register prints a line of its own
        Refuse,      // the next line is refused: number 'E' or 'G'
        FallSilent,  // it stops talking after number bytes (it still hears)
        SpeakAgain,
        SwitchOff, // after number bytes
        SwitchOn,
        // At the station.
        GetData,    // a Get Data menu item: number = command code
        Configure,  // a Configure menu item: number = command code
        Report,     // a Reports menu item: number = command code
        Confirm,    // OK in the selection dialog: mask of registers ticked
        Cancel,     // Cancel in the selection dialog
        SaveReport, // Save on the Reports tab
        Zeroize,    // Zeroize on the Reports tab
        Abort,      // ECR Transfer > Abort, answered Yes
        LoadConf,   // Load Conf File: the file last saved
        SaveConf,   // Save Conf File
        LoadTable,  // Load Database: table number 1 or 2
    };

    Kind kind = Kind::Repeat;
    int ecr = 0;
    std::string article;
    int quantity = 1;
    bool negate = false;
    bool late = false; // Refuse: after the station's lone CR, not in place of the ready
    int number = 0;
    Micros wait = 0;

    bool AtRegister() const { return kind <= Kind::SwitchOn; }
};

std::string ToText(const Event& event);
// One line of an event list; nullopt with `error` set when it is not one.
std::optional<Event> EventFromText(const std::string& line, std::string* error);

} // namespace vemo::simulation
