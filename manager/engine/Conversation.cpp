#include "engine/Conversation.h"

#include "common/CaptionIndex.h"
#include "engine/CommandCode.h"
#include "engine/PortLinks.h"
#include "engine/ReadRequests.h"
#include "engine/ReaderPhase.h"
#include "engine/SaleJob.h"
#include "engine/SendPath.h"
#include "engine/StationState.h"
#include "image/ControlRecords.h"
#include "image/EcrListText.h"
#include "image/ModelDefaults.h"

#include "VemoInterf.h"

namespace {
constexpr int32_t OnlineSeconds = 5;
constexpr std::size_t ShortestIdentification = 20;

// A register switched off in the middle of a line and on again at once: the
// link gives the start of the line and its identification as one line. What
// it had typed went with its power; the identification is what it says.
std::string IdentificationWithin(std::string bytes) {
    if (bytes.empty() || bytes.front() == '!' || bytes.front() == '&') return bytes;
    const std::size_t at = bytes.find('!');
    if (at == std::string::npos || bytes.size() - at < ShortestIdentification) return bytes;
    return HasIdentificationCodes(std::string_view(bytes).substr(at)) ? bytes.substr(at) : bytes;
}
constexpr std::size_t IdentificationNameBytes = 12;
constexpr std::size_t LongestEcrName = 15;

bool IsLeaderLetter(char c) {
    return c >= 'a' && c <= 'h';
}
} // namespace

int32_t Conversation::ReadFlags() const {
    int32_t flags = ECR_READ_NOWAIT;
    // Lone CRs matter only to a register the station has something for, or
    // whose bookings wait for it to show it carried out its reply, or to one
    // that is not on line: its sign of life is the moment to ask it to sign
    // on.
    bool wantReady = state_.handshake.active;
    for (int ecr = 1; ecr <= EcrCount && !wantReady; ++ecr)
        wantReady = state_.linkOpen[ecr] && !state_.onlineEcr[ecr];
    for (int ecr = 1; ecr <= EcrCount && !wantReady; ++ecr) {
        const EcrContext& context = state_.ecr[ecr];
        wantReady = state_.onlineEcr[ecr] &&
                    (context.requestsSent < context.requestsTotal || !context.outMsg.empty() ||
                     context.sale.salePending || context.sale.chainNext ||
                     !context.sale.heldKeys.empty() || !context.sale.unconfirmed.empty());
    }
    if (wantReady) flags |= ECR_READ_EMPTY_MESSAGE;
    return flags;
}

Received Conversation::ReceiveStep() {
    if (state_.reopenLinks) {
        ports_.SetSerial();
        state_.reopenLinks = false;
    }
    ports_.RetryHungUp(clock_.Now());
    if (state_.currentEcr != 0) {
        state_.ecr[state_.currentEcr].outputText.clear();
        state_.ecr[state_.currentEcr].sale.tokenTail.clear();
        state_.currentEcr = 0;
    }
    if (state_.handshake.active && clock_.Now() >= state_.handshake.deadline) EndHandshake();

    LinkMessage message = link_.Read(ReadFlags());
    if (message.channel < 1 || message.channel > EcrCount) return {};
    if (message.result == ECR_RESULT_OK) message.bytes = IdentificationWithin(message.bytes);
    // A register's lone CR is its sign of life, not a conversation.
    if (message.result != ECR_RESULT_NOTHING && !message.bytes.empty())
        state_.lastMessageAt = clock_.Now();
    if (message.result == ECR_RESULT_OK || message.result == ECR_RESULT_MORE) {
        state_.byteLog.Log("Rx", message.bytes);
        state_.currentEcr = message.channel;
        state_.ecr[message.channel].onlineCountdown = OnlineSeconds;
        if (state_.handshake.active && state_.handshake.ecr == message.channel) {
            // A register that signs on by itself has done what was asked.
            if (!message.bytes.empty() && message.bytes.front() == '!') {
                EndHandshake();
            } else {
                ContinueHandshake(message);
                return {};
            }
        }
        ComeBackFromSilence(message);
        if (NeedsHandshake(message)) {
            StartHandshake(message);
            return {};
        }
        return Dispatch(message);
    }
    if (message.result == ECR_RESULT_CUT || message.result == ECR_RESULT_TIMEOUT)
        return LinkError(message);
    if (message.result == ECR_RESULT_FAILED) return HungUp(message.channel);
    return {};
}

// The register's device went away (its USB-serial adapter pulled out): what
// it was doing fails as on a broken line, it is off line, and its port is
// opened again by itself when the device returns. The others go on.
Received Conversation::HungUp(int ecr) {
    state_.currentEcr = ecr;
    Received heard{Received::Kind::LinkError, ecr, {}};
    heard.readFailed = FailTransfer(ecr);
    if (state_.handshake.active && state_.handshake.ecr == ecr) EndHandshake();
    state_.ecr[ecr].onlineCountdown = 0;
    if (state_.onlineEcr[ecr]) {
        state_.SetOnline(ecr, false);
        state_.verifyDone = false;
    }
    ports_.HungUp(ecr, clock_.Now());
    state_.ecr[ecr].signedOn = false;
    return heard;
}

// A register that signed on and then only missed its signs of life (its
// line was quiet, its operator slow) has lost nothing: the keys it sends now
// belong to the sale it was in, and its link has already echoed them, so the
// register carries them out. Taken for a broken conversation, they would be
// lost to the sign-on while the register acts on them.
void Conversation::ComeBackFromSilence(const LinkMessage& message) {
    const std::string& bytes = message.bytes;
    const int ecr = message.channel;
    if (state_.onlineEcr[ecr] || !state_.ecr[ecr].signedOn || bytes.empty() ||
        bytes.front() == '!' || bytes.front() == '&' || bytes.back() == '!')
        return;
    state_.SetOnline(ecr, true);
}

// A register that speaks before it is known (or ends its text with '!') has
// lost track of the conversation: it is asked to sign on again.
bool Conversation::NeedsHandshake(const LinkMessage& message) const {
    const std::string& bytes = message.bytes;
    if (bytes.empty() || bytes.front() == '!' || bytes.front() == '&') return false;
    return !state_.onlineEcr[message.channel] || bytes.back() == '!';
}

void Conversation::StartHandshake(const LinkMessage& message) {
    state_.ecr[message.channel].outMsg = BrokenMessageRecord();
    state_.monitor.SetLine(MonitorLine::Handshake, message.bytes);
    state_.monitor.SetLine(MonitorLine::Identification, "Smezzato");
    state_.handshake.active = true;
    state_.handshake.ecr = message.channel;
    signOnAsked_[message.channel] = clock_.Now();
    state_.handshake.deadline = clock_.Now() + HandshakeState::Budget;
}

// The register's lone CR is the moment to answer; its 'E' means it has
// understood without one. Anything else it says meanwhile is the rest of the
// broken conversation.
void Conversation::ContinueHandshake(const LinkMessage& message) {
    if (message.result == ECR_RESULT_OK && message.bytes.empty()) {
        SendOutMsg();
        EndHandshake();
    } else if (!message.bytes.empty() && message.bytes.front() == 'E') {
        EndHandshake();
    }
}

void Conversation::EndHandshake() {
    if (state_.handshake.ecr != 0) state_.ecr[state_.handshake.ecr].outMsg.clear();
    state_.handshake = HandshakeState{};
}

Received Conversation::LinkError(const LinkMessage& message) {
    state_.currentEcr = message.channel;
    state_.monitor.SetLine(MonitorLine::TransferStatus,
                           std::to_string(message.channel) + " " +
                               state_.captions.Caption(CaptionIndex::Error) + "  " +
                               std::to_string(message.result));
    Received heard{Received::Kind::LinkError, message.channel, message.bytes};
    // A refusal the register could not finish is still its answer: the
    // article it was told to sell was not sold. Anything else broken says
    // nothing of the sale.
    const std::string& bytes = message.bytes;
    heard.refused =
        !bytes.empty() && (bytes.front() == 'G' ||
                           (bytes.front() == 'E' && state_.ecr[message.channel].entriesDue == 0));
    heard.readFailed = FailTransfer(message.channel);
    ports_.OpenLink(message.channel);
    // What came is a broken message, not one to act on: the jobs hear it
    // as a link error.
    return heard;
}

Received Conversation::Dispatch(const LinkMessage& message) {
    const int ecr = message.channel;
    EcrContext& context = state_.ecr[ecr];
    const std::string& bytes = message.bytes;
    Received heard{Received::Kind::Nothing, ecr, bytes};
    heard.onLine = state_.onlineEcr[ecr];
    if (bytes.empty()) {
        // What it means for the sale, and what goes to the register next, is
        // the station's to decide (`Station::Route`).
        heard.kind = Received::Kind::Ready;
    } else if (bytes.front() == 'G') {
        heard.kind = Received::Kind::Refusal;
        heard.refused = true;
        send_.Refused(ecr);
        heard.readFailed = FailTransfer(ecr);
    } else if (bytes.front() == '!') {
        if (bytes.size() >= ShortestIdentification) {
            heard.kind = Received::Kind::Identification;
            // A register that signs on has started afresh: a request or a
            // programming line it had is gone, and would be waited for
            // for ever. Its part in the job ends as on a broken line.
            heard.readFailed = FailTransfer(ecr);
            heard.typeReadDue = Identification(bytes);
        }
    } else if (bytes.front() == '&') {
        heard.kind = Received::Kind::DataBlock;
        heard.more = message.result == ECR_RESULT_MORE;
        DataBlock(ecr);
    } else if (bytes.front() == 'E') {
        heard.kind = Received::Kind::Acknowledgement;
        // The register has carried out a line the station ended with K (the
        // clear that leads an article's keys, cut off by the link when the
        // description is long; a chain replay's "K"): the sale goes on.
        // Any other "E" drops it.
        if (context.entriesDue > 0) {
            --context.entriesDue;
        } else {
            heard.refused = true;
            send_.Refused(ecr);
        }
        if (context.endsWithK)
            context.endsWithK = false;
        else
            heard.readFailed = FailTransfer(ecr);
    } else if (state_.onlineEcr[ecr] && IsLeaderLetter(bytes.front())) {
        heard.kind = Received::Kind::ReceiptLine;
        state_.receipts.ShowReceiptLine(ecr, bytes, state_.characters);
    } else if (state_.onlineEcr[ecr]) {
        heard.kind = Received::Kind::Keys;
        KeysFromRegister(bytes);
    }
    return heard;
}

bool Conversation::HasNothingToSay(int ecr) const {
    const std::string& outMsg = state_.ecr[ecr].outMsg;
    return outMsg.empty() || outMsg == "!";
}

void Conversation::Feed(Received& heard, std::string keys) {
    state_.ecr[heard.ecr].outMsg.clear();
    heard.kind = Received::Kind::Keys;
    heard.bytes = std::move(keys);
    heard.fed = true;
    KeysFromRegister(heard.bytes);
}

void Conversation::Ready() {
    EcrContext& context = state_.ecr[state_.currentEcr];
    if (context.requestsSent < context.requestsTotal && context.requestsSent < RequestList::Count) {
        ++context.requestsSent;
        context.requestSent = true;
        context.outMsg = state_.requestList[context.requestsSent];
    }
    // "!" only asked for this ready; there is nothing to send.
    if (context.outMsg == "!") context.outMsg.clear();
    if (context.outMsg.empty()) return;
    SendOutMsg();
    context.sale.token.clear();
    if (context.requestsSent >= context.requestsTotal) {
        context.requestsSent = 0;
        context.requestsTotal = 0;
        // The list is shared: a register off line may still have its
        // requests to come when it is back, so it counts too.
        int pending = 0;
        for (int ecr = 1; ecr <= EcrCount; ++ecr)
            pending += state_.ecr[ecr].requestsTotal;
        if (pending == 0) state_.requestList.Clear();
    }
}

// A register that signed on before the station (re)started only says it is
// alive; without its identification it would stay off line until someone
// keys on it. Its lone CR is answered with the request to sign on, as the
// handshake does, but not more than once every few seconds.
void Conversation::AskToSignOn() {
    const int ecr = state_.currentEcr;
    const StationClock::TimePoint now = clock_.Now();
    if (state_.handshake.active ||
        (signOnAsked_[ecr] && now - *signOnAsked_[ecr] < HandshakeState::Budget))
        return;
    signOnAsked_[ecr] = now;
    state_.ecr[ecr].outMsg = BrokenMessageRecord();
    SendOutMsg();
}

bool Conversation::Identification(const std::string& message) {
    const int ecr = state_.currentEcr;
    EcrContext& context = state_.ecr[ecr];
    state_.monitor.SetLine(MonitorLine::Identification, message);
    // A register that signs on has started afresh: keys it typed and was
    // not answered are gone from it. Unasked, it was switched on, and its
    // void key has no item of before to take back; asked (it had lost track
    // of a message), it still shows its receipt.
    context.sale.heldKeys.clear();
    const StationClock::TimePoint now = clock_.Now();
    const bool asked = signOnAsked_[ecr] && now - *signOnAsked_[ecr] < HandshakeState::Budget;
    if (!asked) context.sale.itemShown = context.sale.itemOpen = context.sale.chainPartLast = false;
    context.signedOn = true;
    const IdentificationCodes codes = FindIdentificationCodes(message);
    context.ecrTypeCode = codes.TypeCode;
    context.ecrModelCode = codes.ModelCode;
    if (!state_.onlineEcr[ecr]) {
        std::string name;
        for (std::size_t i = 1; i <= IdentificationNameBytes && i < message.size(); ++i)
            if (static_cast<unsigned char>(message[i]) >= 0x20 && name.size() < LongestEcrName)
                name += message[i];
        state_.ecrNames[ecr] = name;
        state_.SetOnline(ecr, true);
    }
    state_.monitor.SetLine(MonitorLine::Ecr, std::to_string(ecr) + ": " + context.ecrTypeCode +
                                                 "-" + context.ecrModelCode);
    state_.monitor.SetLine(MonitorLine::Input, "");
    state_.monitor.SetLine(MonitorLine::Output, "");
    const bool typeAlreadyRead = state_.image.Model.SetFromTypeRead;
    // Once a register's type read has set the model, another register's
    // identification must not put its model code beside those sizes.
    if (!typeAlreadyRead || state_.modelFromEcr == 0 || state_.modelFromEcr == ecr) {
        ApplyModelDefaults(state_.image.Model, codes);
        ++state_.imageRevision;
    }
    if (typeAlreadyRead) return false;
    state_.memoryMap = LoadMemoryMap(state_.ShippedFile("ecrprog.mem"), context.ecrTypeCode);
    return true;
}

void Conversation::DataBlock(int ecr) {
    EcrContext& context = state_.ecr[ecr];
    context.sale.token.clear();
    ++context.blocksReceived;
    state_.monitor.SetLine(MonitorLine::Ecr, std::to_string(ecr) + "  ");
    state_.monitor.SetLine(MonitorLine::Input, state_.captions.Caption(CaptionIndex::DumpBlock) +
                                                   " " + std::to_string(context.blocksReceived));
    state_.monitor.SetLine(MonitorLine::Output, "");
}

// Keys typed on the register: shown here, and handed on as a value to the
// sale dialogue.
void Conversation::KeysFromRegister(const std::string& message) {
    ShowHeard(message);
}

void Conversation::ShowHeard(const std::string& input) {
    state_.monitor.SetLine(MonitorLine::Ecr, std::to_string(state_.currentEcr) + "  ");
    state_.monitor.SetLine(MonitorLine::Input, input);
    state_.monitor.SetLine(MonitorLine::Output, "");
}

void Conversation::SendOutMsg() {
    send_.Send(state_.currentEcr);
}

bool Conversation::FailTransfer(int ecr) {
    if (ecr < 1 || ecr > EcrCount) return false;
    EcrContext& context = state_.ecr[ecr];
    if (context.transferState == ReaderPhase::Idle) return false;
    const bool wasReading = IsReadPhase(context.transferState);
    context.transferState = ReaderPhase::Idle;
    context.requestsSent = 0;
    context.requestsTotal = 0;
    context.carry.Clear();
    state_.MarkFailed(ecr);
    // The list is shared: it goes only when no other register still needs it.
    int pending = 0;
    for (int other = 1; other <= EcrCount; ++other)
        pending += state_.ecr[other].requestsTotal;
    if (pending == 0) state_.requestList.Clear();
    state_.commands.nextCommand = Command::TransferFailed;
    return wasReading;
}
