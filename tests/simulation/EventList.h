#pragma once

#include "Event.h"
#include "Shop.h"

#include <optional>
#include <string>
#include <vector>

namespace vemo::simulation {

// An event list as a text file: comment lines (#), one "world" line that
// gives the shop, then one event per line. It replays from the shop's
// initial state; a list kept in the tree is a regression case that passes
// once the fault it shows is fixed.
struct EventList {
    ShopConfig config;
    std::vector<Event> events;
    std::vector<std::string> comments;
};

std::string ToText(const EventList& list);
std::optional<EventList> ReadEventList(const std::string& path, std::string* error);

} // namespace vemo::simulation
