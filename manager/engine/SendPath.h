#pragma once

#include "image/EcrFlags.h"

#include <optional>
#include <string>

class EcrLink;
struct StationState;

// The one way out to the registers. A register's `outMsg` goes to its link
// when the register has spoken (`SendOutMsg`); a message that a job must see
// through (the zero message) is followed from `outMsg` to the register:
// waiting there, on its way in the link's lines, taken by the register, or
// withdrawn, from `outMsg` or from the link's queue, so that it cannot go
// out later.
class SendPath {
  public:
    enum class Fate {
        Waiting,  // in `outMsg`, for the register's next ready
        OnItsWay, // written; the register has not taken its last line yet
        Taken,    // every line went out and the register took the last one
        Withdrawn // taken back, displaced, or lost by the link: not taken
    };

    SendPath(StationState& state, EcrLink& link) : state_(state), link_(link) {}

    // `SendOutMsg` for register ecr, the one that spoke last. A followed
    // message still on its way when another goes out to the same register
    // is settled first: what of it has not gone out is withdrawn.
    void Send(int ecr);
    // Puts `text` in the register's `outMsg` and follows it from there; a
    // sale's reply waiting there goes first, and `text` takes its place
    // once it has gone.
    void Hand(int ecr, std::string text);
    // What has become of the message handed to register ecr last.
    Fate FateOf(int ecr);
    // Takes that message back: out of `outMsg`, or its lines not yet sent
    // out of the link's queue. Taken when the register had already taken it
    // whole, Withdrawn otherwise.
    Fate Withdraw(int ecr);
    // The register refused what it was told ('G', or an 'E' that answers no
    // line ending in K): a followed message on its way is not taken, even
    // if the register then asks on after its last line; what of it has not
    // gone out is withdrawn.
    void Refused(int ecr);

    // The sale's reply is still to reach register ecr: in `outMsg`, or
    // the last message handed to the link with lines still in its queue.
    bool SaleReplyUnheard(int ecr);

  private:
    struct Followed {
        std::string text;
        bool handed = false;
        bool written = false;
        // Handed while a sale's reply waited in `outMsg`: it takes the slot
        // once that reply has gone, rather than push it aside unheard.
        bool behindReply = false;
        std::optional<Fate> settled;
    };
    Fate Settle(Followed& followed, bool taken);

    StationState& state_;
    EcrLink& link_;
    OneBasedArray<Followed, EcrCount> followed_;
};
