/*
 * Builds the main window's menus from the menu table and keeps each action's enabled state,
 * visibility and text in step with the station. Build walks the table once, making submenus and
 * actions and recording each in entries_. ApplyEnabled combines HasWork with the item's transfer
 * gate, ApplyShown applies the shown rule, and ApplyCaptions sets the texts. Render reapplies
 * these only when the matching station revisions changed. A triggered action goes through Choose,
 * which sends Local items to their handler and the rest to the window's callback.
 */
#include "MainMenus.h"

#include "StationText.h"
#include "common/CaptionIndex.h"
#include "engine/Station.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <string_view>

namespace {

// Reached after the switch only for a value outside the enum, which counts as passing.
bool PassesGate(MenuGate gate, const TransferMenus& menus) {
    switch (gate) {
    case MenuGate::Always:
        return true;
    case MenuGate::GetData:
        return menus.GetDataEnabled();
    case MenuGate::Configure:
        return menus.ConfigureEnabled();
    case MenuGate::Reports:
        return menus.ReportsEnabled();
    case MenuGate::Abort:
        return menus.AbortEnabled();
    }
    return true;
}

bool IsShown(MenuShown shown, const Station& station) {
    const bool articles = !station.Caption(CaptionIndex::ArticlesTab).empty();
    switch (shown) {
    case MenuShown::Always:
        return true;
    case MenuShown::WithCurrencies:
        return station.image().Model.CurrenciesEnabled;
    case MenuShown::WithArticles:
        // "Edit Data Base" and "Articles Printout" have a table to work on.
        return articles && station.Articles() != nullptr;
    case MenuShown::WithArticlesAndLoadDatabase:
        return articles && !station.Caption(CaptionIndex::LoadDatabase).empty();
    }
    return true;
}

} // namespace

MainMenus::MainMenus(QMenuBar* bar, const Station& station,
                     std::function<void(const MenuItem&)> chosen)
    : QObject(bar), bar_(bar), station_(station), chosen_(std::move(chosen)) {
    Build();
}

void MainMenus::Build() {
    for (const MenuItem& item : MainMenuItems()) {
        // Depends on the table listing every parent before its items; menus_.at throws if the
        // parent was not built yet.
        QMenu* parent = item.parent ? menus_.at(item.parent) : nullptr;
        if (item.kind == MenuKind::Separator) {
            parent->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (item.kind == MenuKind::Submenu) {
            // Top-level submenus go on the menu bar; every text stays empty until ApplyCaptions.
            QMenu* menu = parent ? parent->addMenu(QString()) : bar_->addMenu(QString());
            menu->setObjectName(item.name);
            menus_[item.name] = menu;
            action = menu->menuAction();
        } else {
            action = parent->addAction(QString());
            // Capturing the item by reference works because it lives in the table's static array
            // for the whole program.
            connect(action, &QAction::triggered, this, [this, &item] { Choose(item); });
        }
        action->setObjectName(item.name);
        // Separators skip this step, so every entry has a non-null name, which Action depends on.
        entries_.push_back({&item, action});
    }
    // Enabled states are set right away; texts and visibility wait for ApplyCaptions.
    ApplyEnabled();
}

void MainMenus::SetLocalAction(const char* name, std::function<void()> action) {
    localActions_[name] = std::move(action);
    ApplyEnabled();
}

void MainMenus::SetLocalEnabled(const char* name, bool enabled) {
    localEnabled_[name] = enabled;
    ApplyEnabled();
}

void MainMenus::Choose(const MenuItem& item) {
    // Checked again at trigger time, so an item that lost its work meanwhile does nothing.
    if (!HasWork(item)) return;
    if (item.kind == MenuKind::Local)
        localActions_.at(item.name)();
    else
        chosen_(item);
}

bool MainMenus::HasWork(const MenuItem& item) const {
    switch (item.kind) {
    case MenuKind::Submenu:
    case MenuKind::Separator:
        return true;
    case MenuKind::Queue:
    case MenuKind::ChooseForRead:
    case MenuKind::ChooseForWrite:
        // Command::None marks a command not run yet: the item shows but stays disabled.
        return item.code != Command::None;
    case MenuKind::Local: {
        // With no SetLocalEnabled call for the name, an item with a handler counts as enabled.
        const auto enabled = localEnabled_.find(item.name);
        return localActions_.count(item.name) != 0 &&
               (enabled == localEnabled_.end() || enabled->second);
    }
    }
    return false;
}

QAction* MainMenus::Action(const char* name) const {
    for (const Entry& entry : entries_)
        if (std::string_view(entry.item->name) == name) return entry.action;
    return nullptr;
}

void MainMenus::ApplyCaptions() {
    for (const Entry& entry : entries_) {
        // "&" would turn the next letter into a shortcut; the captions mean it literally.
        entry.action->setText(
            FromStation(station_.Caption(entry.item->caption)).replace('&', "&&"));
    }
    // An empty caption hides some items, so visibility is reapplied with the new texts.
    ApplyShown();
}

void MainMenus::Render(const StationChanges& now) {
    if (transferDrawn_.Changed(now.menus)) ApplyEnabled();
    // A type read, a loaded file or an edit of the model may switch the
    // tender table on or off.
    const bool imageChanged = imageDrawn_.Changed(now.image);
    // An article table opened or closed shows or hides its items.
    if (articlesDrawn_.Changed(now.articles) || imageChanged) ApplyShown();
}

void MainMenus::ApplyEnabled() {
    const TransferMenus& menus = station_.menus();
    for (const Entry& entry : entries_)
        entry.action->setEnabled(HasWork(*entry.item) && PassesGate(entry.item->gate, menus));
}

void MainMenus::ApplyShown() {
    for (const Entry& entry : entries_)
        entry.action->setVisible(IsShown(entry.item->shown, station_));
}
