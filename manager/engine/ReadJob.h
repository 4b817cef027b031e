#pragma once

struct StationState;

// The read job's share of a poll step: hands the block that came in to its
// reader and ends the read when no register takes part any more.
class ReadJob {
public:
    explicit ReadJob(StationState& state) : state_(state) {}

    void Step();

private:
    void EndWhenNobodyReads();

    StationState& state_;
};
