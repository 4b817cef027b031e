#pragma once

#include "common/StationClock.h"

// The sign-on handshake with a register that spoke while off line: the
// station waits for the register's lone CR to answer it with "D113==", or
// for its "E", at most HandshakeState::Budget. The wait is a state the poll
// step resumes, so the other registers keep being served meanwhile.
struct HandshakeState {
    static constexpr auto Budget = std::chrono::seconds(3);

    bool active = false;
    int ecr = 0;
    StationClock::TimePoint deadline{};
};
