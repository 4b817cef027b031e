/*
 * Writes each register's `outMsg` to the link and follows one handed message per register until it
 * is known as taken or withdrawn. Hand puts a message into `outMsg`, or holds it behind a sale
 * reply still waiting there. Send writes whatever `outMsg` holds, counts sale replies, and moves a
 * held message into `outMsg` once the reply has gone. FateOf and Withdraw use the link's record of
 * the last message to settle the followed one, and a settled fate stays until the next Hand.
 * SaleReplyUnheard tells whether the last sale reply is still in `outMsg` or queued on the link.
 */
#include "engine/SendPath.h"

#include "engine/EcrLink.h"
#include "engine/LineCuts.h"
#include "engine/StationState.h"

void SendPath::Send(int ecr) {
    if (ecr < 1 || ecr > EcrCount) return;
    EcrContext& context = state_.ecr[ecr];
    Followed& followed = followed_[ecr];
    // The followed message is the one written now only if it is handed, not yet written, not
    // settled, not held behind a reply, and `outMsg` still holds its text.
    const bool followedGoes = followed.handed && !followed.written && !followed.settled &&
                              !followed.behindReply && context.outMsg == followed.text;
    // A followed message still open is settled before `outMsg` is written over. One already
    // written counts as taken only if the link took it whole.
    if (followed.handed && !followed.settled && !followedGoes && !followed.behindReply) {
        if (followed.written)
            Settle(followed, link_.LastMessage(ecr, true).TakenWhole());
        else
            Settle(followed, false); // something else took its place in `outMsg`
    }
    context.endsWithK = !context.outMsg.empty() && context.outMsg.back() == 'K';
    context.entriesDue = LinesEndingInK(context.outMsg);
    // Whatever goes now belongs to the message the register is hearing.
    context.sale.messageClosed = false;
    ++context.messagesSent;
    // A reply counts as a sale reply only while `outMsg` still equals it. For example,
    // `messagesSent` goes from 4 to 5 and `lastSaleMessage` becomes 5, which SaleReplyUnheard
    // later compares against.
    if (!context.saleReply.empty() && context.saleReply == context.outMsg) {
        context.lastSaleMessage = context.messagesSent;
        context.lastReply = context.outMsg;
        ++context.salesHeard;
    }
    context.saleReply.clear();
    const int32_t result = link_.Write(context.outMsg);
    // A nonzero write result withdraws the followed message at once.
    if (followedGoes) {
        followed.written = true;
        if (result != 0) Settle(followed, false);
    }
    state_.byteLog.Log("Tx", context.outMsg);
    state_.monitor.SetLine(MonitorLine::Output, context.outputText);
    context.outMsg.clear();
    context.outputText.clear();
    context.sale.tokenTail.clear();
    // The reply it waited behind has gone: it waits for the next ready.
    if (followed.behindReply && !followed.settled) {
        followed.behindReply = false;
        context.outMsg = followed.text;
    }
}

void SendPath::Hand(int ecr, std::string text) {
    Followed& followed = followed_[ecr];
    // Handing a new message forgets the fate of the one followed before.
    followed = Followed{};
    followed.text = text;
    followed.handed = true;
    EcrContext& context = state_.ecr[ecr];
    // A sale reply waiting in `outMsg` keeps its place, and Send puts this text there after the
    // reply has been written.
    if (!context.saleReply.empty() && context.outMsg == context.saleReply) {
        followed.behindReply = true;
        return;
    }
    context.outMsg = std::move(text);
}

SendPath::Fate SendPath::FateOf(int ecr) {
    Followed& followed = followed_[ecr];
    if (!followed.handed) return Fate::Withdrawn;
    if (followed.settled) return *followed.settled;
    if (followed.behindReply) return Fate::Waiting;
    // Before it is written, it waits while `outMsg` still holds its text. If something else
    // replaced it, it is withdrawn.
    if (!followed.written) {
        if (state_.ecr[ecr].outMsg == followed.text) return Fate::Waiting;
        return Settle(followed, false);
    }
    const MessageLines lines = link_.LastMessage(ecr, false);
    if (lines.TakenWhole()) return Settle(followed, true);
    // Dropped by the link (an overflow, a refusal), or gone with its port,
    // which opened again and knows of no message.
    if (!lines.known || lines.dropped > 0 || (lines.waiting == 0 && lines.sent == 0))
        return Settle(followed, false);
    return Fate::OnItsWay;
}

SendPath::Fate SendPath::Withdraw(int ecr) {
    Followed& followed = followed_[ecr];
    if (!followed.handed) return Fate::Withdrawn;
    if (followed.settled) return *followed.settled;
    if (followed.behindReply) {
        followed.behindReply = false;
        return Settle(followed, false);
    }
    if (!followed.written) {
        EcrContext& context = state_.ecr[ecr];
        // Clears `outMsg` only if it still holds this text, so that a different message is left in
        // place.
        if (context.outMsg == followed.text) context.outMsg.clear();
        return Settle(followed, false);
    }
    return Settle(followed, link_.LastMessage(ecr, true).TakenWhole());
}

void SendPath::Refused(int ecr) {
    if (ecr < 1 || ecr > EcrCount) return;
    Followed& followed = followed_[ecr];
    // A refusal settles only a followed message that was written and is not yet settled.
    if (!followed.handed || !followed.written || followed.settled) return;
    link_.LastMessage(ecr, true);
    Settle(followed, false);
}

SendPath::Fate SendPath::Settle(Followed& followed, bool taken) {
    followed.settled = taken ? Fate::Taken : Fate::Withdrawn;
    return *followed.settled;
}

bool SendPath::SaleReplyUnheard(int ecr) {
    if (ecr < 1 || ecr > EcrCount) return false;
    const EcrContext& context = state_.ecr[ecr];
    if (!context.saleReply.empty() && context.saleReply == context.outMsg) return true;
    // Otherwise the reply is unheard only if the last message sent was the sale reply and the link
    // still has lines of it waiting.
    if (context.lastSaleMessage == 0 || context.lastSaleMessage != context.messagesSent)
        return false;
    return link_.LastMessage(ecr, false).waiting > 0;
}
