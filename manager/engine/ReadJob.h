#pragma once

class ReadRequests;
struct Received;
struct StationState;

// The read job's share of a poll step: hands the block that came in to its
// reader and ends the read when no register takes part any more.
class ReadJob {
  public:
    ReadJob(StationState& state, ReadRequests& requests) : state_(state), requests_(requests) {}

    // What the receive step heard: a data block goes to its register's
    // reader; the end of a block, or a read failed by the message, is when
    // the read may be over.
    void Step(const Received& heard);

  private:
    void EndWhenNobodyReads();
    void TakeOutLeftOverRegisters();
    bool StartReadAfterTypeRead();

    StationState& state_;
    ReadRequests& requests_;
};
