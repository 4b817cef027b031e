#pragma once

#include "engine/CommandCode.h"

#include <span>

// What choosing a menu item does.
enum class MenuKind {
    Submenu,
    Separator,
    // Queues its command and runs a turn of the main loop at once.
    Queue,
    // Remembers its command and asks which register to read from.
    ChooseForRead,
    // Remembers its command and asks which registers to program.
    ChooseForWrite,
    // Something of the window itself (closing it, opening a form): the window
    // names a handler for it; without one the item cannot be chosen.
    Local,
};

// Which state of the transfer menus an item follows (`SetTransferMenus`).
enum class MenuGate {
    Always,
    GetData,
    Configure,
    Reports,
    Abort,
};

// When an item is shown at all.
enum class MenuShown {
    Always,
    // While the image's model uses the tender table.
    WithCurrencies,
    // While an article table is open and the "Articles" caption is not empty.
    WithArticles,
    // While both the "Articles" and the "Load Database" captions are not empty.
    WithArticlesAndLoadDatabase,
};

struct MenuItem {
    const char* name;   // the object name; null for a separator
    const char* parent; // the menu it belongs to; null for the menu bar
    int caption;
    MenuKind kind;
    // For Queue and the two Choose kinds; None for a command this station
    // does not run yet, whose item is then shown but cannot be chosen.
    CommandCode code = Command::None;
    MenuGate gate = MenuGate::Always;
    MenuShown shown = MenuShown::Always;
};

// Every item of the main window's menus, parents before their items, in the
// order they appear.
std::span<const MenuItem> MainMenuItems();
