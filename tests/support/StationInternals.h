#pragma once

#include "engine/Station.h"
#include "engine/StationState.h"

// The station's inner state, for the tests that must put the engine into a
// situation no command reaches (a register half way through a job, a request
// list filled by hand). What a test checks it reads through the station's
// queries, as the window does.
struct StationInternals {
    static StationState& Of(Station& station) { return station.state_; }
};
