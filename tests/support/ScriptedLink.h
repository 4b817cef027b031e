#pragma once

#include "engine/EcrLink.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The links as a script: messages the registers "send" wait in a queue, and
// what the station opens, writes and closes is recorded. Like the real link,
// a register's lone CR reaches the station only when it asks for empty
// messages; otherwise it is dropped. The lines of each message written are
// counted as the link counts them: the first goes at once, each further one
// at the register's next CR (a lone CR or a text line it sends), and that CR
// takes the lines sent before it. Unlike the real link, the script still
// hands each CR to the station, so that a test plays the register's side
// message by message.
class ScriptedLink : public EcrLink {
  public:
    struct OpenCall {
        std::string port;
        int32_t channel;
        int32_t lineConfig;
    };
    struct Written {
        int32_t channel; // the register that spoke last
        std::string bytes;
    };

    int32_t Open(const std::string& portName, int32_t channel, int32_t lineConfig) override;
    LinkMessage Read(int32_t flags) override;
    int32_t Write(const std::string& bytes) override;
    void Close(int32_t channel) override;
    MessageLines LastMessage(int32_t channel, bool withdraw) override;
    std::string OpenProblem(const std::string& portName) const override;

    // A message from register ecr (result 0 unless told).
    void Send(int ecr, std::string bytes, int32_t result = 0);
    // The register's lone CR.
    void SendReady(int ecr) { Send(ecr, ""); }

    std::vector<OpenCall> opens;
    std::vector<Written> written;
    std::vector<int32_t> closes;
    std::vector<int32_t> readFlags;
    struct Withdrawal {
        int32_t channel;
        int32_t lines; // lines taken out of the queue
    };
    std::vector<Withdrawal> withdrawals;
    std::vector<std::string> failingPorts;           // ports whose open fails
    std::map<std::string, std::string> openProblems; // why, for a failing port
    std::size_t Pending() const { return queue_.size(); }
    // Lines of earlier messages still in a register's queue: the next
    // message written to it waits behind them, one register CR a line.
    std::map<int32_t, int32_t> linesAhead;
    // Called as each write leaves, before it is recorded: a test looks at
    // what is on disk at the moment the register is answered.
    std::function<void(int32_t channel, const std::string& bytes)> onWrite;

  private:
    void RegisterCr(int32_t channel);

    std::deque<LinkMessage> queue_;
    int32_t lastChannel_ = 0;
    std::map<int32_t, MessageLines> lastMessage_;
};
