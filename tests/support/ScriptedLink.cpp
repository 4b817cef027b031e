/*
 * Plays the link from the script. Send queues messages and Read pops them, dropping lone CRs
 * unless empty messages are asked for; each register CR advances the line count of the last
 * message written to that channel. Write records the bytes against the channel that last spoke and
 * starts that channel's count afresh. LastMessage reports the count and can withdraw the lines
 * still waiting. The queue, the last channel, the per-channel counts and linesAhead are the state
 * these methods share.
 */
#include "ScriptedLink.h"

#include "engine/LineCuts.h"

#include "VemoInterf.h"

#include <algorithm>

int32_t ScriptedLink::Open(const std::string& portName, int32_t channel, int32_t lineConfig) {
    // Every open is recorded, the failing ones too; a failing port returns -1, any other the
    // channel asked for.
    opens.push_back({portName, channel, lineConfig});
    if (std::find(failingPorts.begin(), failingPorts.end(), portName) != failingPorts.end())
        return -1;
    return channel;
}

std::string ScriptedLink::OpenProblem(const std::string& portName) const {
    const auto problem = openProblems.find(portName);
    return problem == openProblems.end() ? std::string() : problem->second;
}

LinkMessage ScriptedLink::Read(int32_t flags) {
    readFlags.push_back(flags);
    while (!queue_.empty()) {
        LinkMessage message = queue_.front();
        queue_.pop_front();
        const bool loneCr = message.result == 0 && message.bytes.empty();
        if (loneCr && (flags & ECR_READ_EMPTY_MESSAGE) == 0) {
            // A dropped lone CR still advances the line count, and the loop goes on to the next
            // message; an empty queue gives a default message.
            RegisterCr(message.channel);
            continue;
        }
        // Only a message handed over sets the channel the next write goes to, so a dropped lone CR
        // does not.
        lastChannel_ = message.channel;
        // A text line ends in the register's CR; a receipt line's letter or
        // a data block's '&' do not count as one.
        const char first = message.bytes.empty() ? '\r' : message.bytes.front();
        if (message.result == ECR_RESULT_OK && first != '&' && !(first >= 'a' && first <= 'h'))
            RegisterCr(message.channel);
        return message;
    }
    return LinkMessage{};
}

int32_t ScriptedLink::Write(const std::string& bytes) {
    if (onWrite) onWrite(lastChannel_, bytes);
    written.push_back({lastChannel_, bytes});
    MessageLines& lines = lastMessage_[lastChannel_];
    // Each write starts its channel's count anew; lines of the earlier message are no longer
    // counted.
    lines = MessageLines{};
    lines.known = true;
    // A three-line write with nothing ahead has sent 1 and waiting 2; with lines ahead it has sent
    // 0 and waiting 3.
    const bool behind = linesAhead[lastChannel_] > 0;
    lines.sent = behind ? 0 : 1;
    lines.waiting = LineCount(bytes) - lines.sent;
    return 0;
}

void ScriptedLink::RegisterCr(int32_t channel) {
    const auto found = lastMessage_.find(channel);
    // A CR on a channel never written to changes nothing.
    if (found == lastMessage_.end()) return;
    MessageLines& lines = found->second;
    // The CR takes what was sent before it; while earlier lines are ahead it only uses one of them
    // up. From sent 1 and waiting 2, a CR gives taken 1, sent 2, waiting 1.
    lines.taken = lines.sent;
    if (auto ahead = linesAhead.find(channel); ahead != linesAhead.end() && ahead->second > 0) {
        --ahead->second;
        return;
    }
    if (lines.waiting > 0) {
        --lines.waiting;
        ++lines.sent;
    }
}

MessageLines ScriptedLink::LastMessage(int32_t channel, bool withdraw) {
    const auto found = lastMessage_.find(channel);
    // A channel never written to reports a known message with no lines.
    if (found == lastMessage_.end()) {
        MessageLines none;
        none.known = true;
        return none;
    }
    MessageLines& lines = found->second;
    // withdrawn tells only this call's withdrawal, while dropped adds up every withdrawal on the
    // channel.
    lines.withdrawn = 0;
    if (withdraw && lines.waiting > 0) {
        withdrawals.push_back({channel, lines.waiting});
        lines.withdrawn = lines.waiting;
        lines.dropped += lines.waiting;
        lines.waiting = 0;
    }
    return lines;
}

void ScriptedLink::Close(int32_t channel) {
    closes.push_back(channel);
}

void ScriptedLink::Send(int ecr, std::string bytes, int32_t result) {
    queue_.push_back(LinkMessage{result, ecr, std::move(bytes)});
}
