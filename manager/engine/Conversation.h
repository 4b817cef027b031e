#pragma once

#include "common/StationClock.h"
#include "engine/EcrContext.h"
#include "engine/EcrLink.h"
#include "engine/Received.h"
#include "image/EcrFlags.h"

#include <array>
#include <optional>
#include <string>

class PortLinks;
class ReadRequests;
class SaleJob;
class SendPath;
class StationClock;
struct StationState;

// The conversation with the registers: one read of the links per poll step,
// what each kind of message means for the register that sent it, and the
// replies, which always go to the register that spoke last.
class Conversation {
  public:
    Conversation(StationState& state, EcrLink& link, StationClock& clock, PortLinks& ports,
                 SendPath& send)
        : state_(state), link_(link), clock_(clock), ports_(ports), send_(send) {}

    // `ReceiveStep`: reads one message, if any, handles what the conversation
    // itself answers, and returns what was heard for the jobs.
    Received ReceiveStep();
    // `SendOutMsg`: sends the current register's `outMsg` by the send path.
    void SendOutMsg();
    // `FailTransfer`: ends the register's part in a job. True when that part
    // was a read, whose end the read job must then look at.
    bool FailTransfer(int ecr);

    // A lone CR, once the sale has had it: the register's next request or
    // what waits in its `outMsg` goes out (`Ready`); keys the sale plays
    // back go to the jobs as if typed (`Feed`) while the station has
    // nothing else to say (`HasNothingToSay`). A register off line is asked
    // to sign on instead (`AskToSignOn`).
    void Ready();
    bool HasNothingToSay(int ecr) const;
    void Feed(Received& heard, std::string keys);
    void AskToSignOn();

  private:
    int32_t ReadFlags() const;
    void ComeBackFromSilence(const LinkMessage& message);
    bool NeedsHandshake(const LinkMessage& message) const;
    void StartHandshake(const LinkMessage& message);
    void ContinueHandshake(const LinkMessage& message);
    void EndHandshake();
    Received LinkError(const LinkMessage& message);
    Received HungUp(int ecr);
    Received Dispatch(const LinkMessage& message);
    // True when the register is the first to sign on in this run.
    bool Identification(const std::string& message);
    void DataBlock(int ecr);
    void KeysFromRegister(const std::string& message);
    void ShowHeard(const std::string& input);

    StationState& state_;
    EcrLink& link_;
    StationClock& clock_;
    PortLinks& ports_;
    SendPath& send_;
    // When each register was last asked to sign on from its sign of life.
    std::array<std::optional<StationClock::TimePoint>, EcrCount + 1> signOnAsked_{};
};
