#pragma once

#include "articles/ArticleSales.h"
#include "articles/ArticleTable.h"

#include <optional>
#include <string>
#include <vector>

struct EcrContext;
struct Received;
class SendPath;
struct StationState;

// A booking or a void as it reached the article table, with the register
// that made it.
struct BookedSale {
    int ecr = 0;
    SaleBooking booking;
};

// The on-line sale's share of a poll step: the keys a register typed go
// through the sale dialogue, and a sale answered with an article is booked
// when the register's next message arrives, before the station answers it.
class SaleJob {
  public:
    SaleJob(StationState& state, SendPath& send) : state_(state), send_(send) {}

    // Books the register's pending sale, if it has one (the register's next
    // message has come). The journal line is on disk when this returns, and
    // with it the booking; the row follows at the table's next flush. A chain replay that ends here
    // leaves "K" in the register's `outMsg`.
    void BookPending(int ecr);
    // The register's lone CR, its next keys or a receipt line: the pending
    // sale is booked. Once the register had heard its message whole (its
    // ready answered with a lone CR), what it says next shows it carried the
    // message out, so no booking made for it is taken back any more.
    void Heard(int ecr);
    // The register's ready is about to be answered with a lone CR: from now
    // on it knows the message is whole.
    void MessageClosed(int ecr);
    // The register asked for more after the message that made the open
    // bookings numbered below `before`, and the station went on: it took
    // that message.
    void Continued(int ecr, uint64_t before);
    // The register answered a message after its sale's: it carried the
    // sale's out, and its last item is the one the station holds now.
    void Carried(int ecr);
    // 'E' or 'G': the register refused what it was told. The answered sale
    // is not booked, bookings made for it are taken back, and the register's
    // last item is the one it had before.
    void Refused(int ecr);
    // Every register's pending sale, booked before the table it was answered
    // from is let go: the register was answered and sells it.
    void BookAllPending();
    // The keys the register's lone CR lets the dialogue have now: the
    // chain's linked article (not at the CR that booked the article before
    // it), or keys held behind the chain once it is sold.
    std::optional<std::string> KeysDue(int ecr, bool booked);
    // Keys typed on a register (or fed back for a linked article): handled
    // by the dialogue. Typed while the chain owes its linked article, keys
    // that start another article are held and the linked article is
    // answered instead. True when the reply is in the register's `outMsg`
    // and is to be sent now.
    bool Step(const Received& heard);

    // What was booked since the last call, oldest first. A shell that lists
    // the bookings (vemo serve) takes them at every turn, which books a few
    // at most; one that does not (the window: the journal holds them) would
    // otherwise keep every booking of the day. Only the newest are kept.
    static constexpr std::size_t MostBookingsKept = 256;
    std::vector<BookedSale> TakeBookedSales();
    // What the table had to say (a repair, a detached index, a write that
    // failed) since the last call; each is also shown on the monitor.
    std::vector<std::string> TakeNotices();

    // Takes what the table has to say into the notices and onto the monitor.
    void CollectNotices();

  private:
    void Keep(int ecr, SaleOutcome outcome);
    void TakeReply(EcrContext& context);

    StationState& state_;
    SendPath& send_;
    std::vector<BookedSale> booked_;
    std::vector<std::string> notices_;
};
