#pragma once

#include <cstdint>

// A revision per area of the window. Each grows when its area changes, so the
// shell repaints an area only when its number differs from the one it drew.
struct StationChanges {
    uint64_t monitor = 0; // the RS232 Monitor value lines
    uint64_t byteLog = 0;
    uint64_t receipts = 0;  // the eight receipt lists
    uint64_t progress = 0;  // title, completion text, bars
    uint64_t menus = 0;     // `SetTransferMenus`
    uint64_t online = 0;    // on-line indicators and the status bar clock
    uint64_t selection = 0; // the `TEcrSel` model
    uint64_t ports = 0;     // the `TPortsForm` model
    uint64_t image = 0;     // the configuration image
    uint64_t reports = 0;   // the Reports tab: report, buttons, zeroing
    uint64_t articles = 0;  // which article table is open

    bool operator==(const StationChanges&) const = default;
};
