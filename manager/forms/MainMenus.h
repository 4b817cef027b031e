#pragma once

#include "DrawnRevision.h"
#include "MenuTable.h"

#include <QObject>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class Station;
struct StationChanges;

// The main window's menus, built from the menu table. Which items are shown
// and which can be chosen is decided here and nowhere else, from the
// station's read-only view.
class MainMenus : public QObject {
    Q_OBJECT
  public:
    // chosen: what the window does for a Queue or Choose item.
    MainMenus(QMenuBar* bar, const Station& station, std::function<void(const MenuItem&)> chosen);

    // The handler of a Local item; an item without one cannot be chosen.
    void SetLocalAction(const char* name, std::function<void()> action);
    // A local item the window switches off for a reason of its own (the
    // printout without three chosen columns).
    void SetLocalEnabled(const char* name, bool enabled);

    // Texts from the caption table, and the items that empty captions hide.
    void ApplyCaptions();
    // Follows the transfer menus and the image's model when they changed.
    void Render(const StationChanges& now);

    QAction* Action(const char* name) const;

  private:
    void Build();
    void Choose(const MenuItem& item);
    bool HasWork(const MenuItem& item) const;
    void ApplyEnabled();
    void ApplyShown();

    struct Entry {
        const MenuItem* item;
        QAction* action;
    };

    QMenuBar* bar_;
    const Station& station_;
    std::function<void(const MenuItem&)> chosen_;
    std::vector<Entry> entries_;
    std::map<std::string, QMenu*> menus_;
    std::map<std::string, std::function<void()>> localActions_;
    std::map<std::string, bool> localEnabled_;
    DrawnRevision transferDrawn_;
    DrawnRevision imageDrawn_;
    DrawnRevision articlesDrawn_;
};
