#include "engine/SaleJob.h"

#include "engine/Received.h"
#include "engine/SendPath.h"
#include "engine/StationState.h"
#include "sale/SaleDialogue.h"

#include <algorithm>
#include <utility>

namespace {
// Notices are taken by both shells; a bound only for one that stalls.
constexpr std::size_t MostNoticesKept = 10000;
} // namespace

void SaleJob::BookPending(int ecr) {
    EcrContext& context = state_.ecr[ecr];
    if (!context.sale.salePending) return;
    Keep(ecr, RecordArticleSale(state_.articles.get(), context.sale, ecr, context.sale.quantity));
    TakeReply(context);
}

void SaleJob::Heard(int ecr) {
    // Its reply still waits (in `outMsg`, or in the link's queue behind a
    // job's lines): what the register says now, it said before it heard of
    // the sale, and a refusal of the lines before it must not take it back.
    if (!send_.SaleReplyUnheard(ecr)) BookPending(ecr);
    SaleContext& sale = state_.ecr[ecr].sale;
    if (sale.messageClosed) ConfirmArticleSales(sale);
}

void SaleJob::Continued(int ecr, uint64_t before) {
    ConfirmEarlierArticleSales(state_.ecr[ecr].sale, before);
}

void SaleJob::Carried(int ecr) {
    ConfirmArticleSales(state_.ecr[ecr].sale);
}

void SaleJob::MessageClosed(int ecr) {
    state_.ecr[ecr].sale.messageClosed = true;
}

void SaleJob::Refused(int ecr) {
    state_.ecr[ecr].sale.replyOut = false;
    state_.ecr[ecr].sale.anyReplyOut = false;
    Keep(ecr, RefuseArticleSales(state_.articles.get(), state_.ecr[ecr].sale, ecr));
}

void SaleJob::BookAllPending() {
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        BookPending(ecr);
}

std::optional<std::string> SaleJob::KeysDue(int ecr, bool booked) {
    return ::KeysDue(state_.ecr[ecr].sale, !booked);
}

bool SaleJob::Step(const Received& heard) {
    if (heard.kind != Received::Kind::Keys || heard.ecr < 1 || heard.ecr > EcrCount) return false;
    EcrContext& context = state_.ecr[heard.ecr];
    SaleContext& sale = context.sale;
    std::optional<std::string> keys = heard.bytes;
    // Keys fed back that are not the chain's linked article were held.
    bool held = heard.fed && !sale.linkDue;
    // Typed before the register heard its sale's reply (still in the link's
    // queue behind a job's lines): they wait until it has, and the sale
    // they follow is booked, so that they are answered in the order the
    // register carries the answers out.
    if (!heard.fed && sale.salePending && send_.SaleReplyUnheard(heard.ecr)) {
        sale.heldKeys.push_back(heard.bytes);
        return false;
    }
    // The register waits for an answer to these keys: it gets the one its
    // chain owes, and the keys wait their turn.
    if (!heard.fed && HoldKeys(sale, heard.bytes)) {
        keys = ::KeysDue(sale, true);
        held = keys && !sale.linkDue;
    }
    // Keys that build no reply (a quantity, a link that ends the chain)
    // leave the answer to whatever is due next.
    while (keys) {
        const std::string typed = *keys;
        sale.inText = std::move(*keys);
        SplitToken(sale);
        SaleStep step = HandleTokens(sale, {state_.articles.get(), &state_.characters, heard.ecr});
        Keep(heard.ecr, std::move(step.booked));
        // A look-up may have added a code to the table, with a notice.
        CollectNotices();
        if (step.send) {
            TakeReply(context);
            return true;
        }
        // Held keys that the station does not answer (the register's own
        // PLU, a quantity) are the register's to carry out; their echo went
        // by while the chain was answered, so they go back to it now.
        if (held) {
            context.outMsg = context.outputText = typed;
            context.saleReply = typed;
            return true;
        }
        keys = ::KeysDue(sale, true);
        held = keys && !sale.linkDue;
    }
    return false;
}

// The dialogue builds its reply apart; what it has to say now replaces a
// "!" that only waited for the register's next sign of life.
void SaleJob::TakeReply(EcrContext& context) {
    if (context.sale.outMsg.empty()) return;
    context.outMsg = std::move(context.sale.outMsg);
    context.saleReply = context.outMsg;
    context.outputText = std::move(context.sale.outputText);
    context.sale.outMsg.clear();
    context.sale.outputText.clear();
}

void SaleJob::Keep(int ecr, SaleOutcome outcome) {
    // A shell that does not list the bookings (the window: the journal
    // holds them) never takes them; the oldest go.
    if (booked_.size() + outcome.Bookings.size() > MostBookingsKept)
        booked_.erase(booked_.begin(),
                      booked_.begin() + static_cast<std::ptrdiff_t>(
                                            std::min(booked_.size(), outcome.Bookings.size())));
    // A sale the disk refused is kept by the table and said in its notices;
    // it is listed as booked once it is.
    for (SaleBooking& booking : outcome.Bookings)
        if (!booking.Pending) booked_.push_back({ecr, std::move(booking)});
    // The register has sold the item whatever the disk says: the operator
    // must hear that the table did not take it.
    if (outcome.Error) {
        state_.monitor.SetLine(MonitorLine::NewSkuStatus, outcome.Error->Describe());
        if (notices_.size() >= MostNoticesKept) notices_.erase(notices_.begin());
        notices_.push_back(outcome.Error->Describe());
    }
    CollectNotices();
}

void SaleJob::CollectNotices() {
    if (!state_.articles) return;
    for (LateBooking& late : state_.articles->TakeLateBookings()) {
        if (booked_.size() >= MostBookingsKept) booked_.erase(booked_.begin());
        booked_.push_back({late.Ecr, std::move(late.Booking)});
    }
    for (std::string& notice : state_.articles->TakeNotices()) {
        state_.monitor.SetLine(MonitorLine::NewSkuStatus, notice);
        if (notices_.size() >= MostNoticesKept) notices_.erase(notices_.begin());
        notices_.push_back(std::move(notice));
    }
}

std::vector<BookedSale> SaleJob::TakeBookedSales() {
    return std::exchange(booked_, {});
}

std::vector<std::string> SaleJob::TakeNotices() {
    CollectNotices();
    return std::exchange(notices_, {});
}
