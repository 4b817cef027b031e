#pragma once

#include "articles/SaleContext.h"
#include "engine/ReaderPhase.h"
#include "image/RecordCarry.h"

#include <cstdint>
#include <string>

// What the station keeps of its conversation with one register.
struct EcrContext {
    // Totals blocks a register's totals dump fills at most; the rest is dropped.
    static constexpr std::size_t TotalsBlocks = 85;
    static constexpr std::size_t TotalsBlockSize = 192;

    std::string outMsg;              // to send next; empty = nothing
    std::string outputText;          // what the "Output" line shows for the reply
    std::string ecrTypeCode = "0B";  // from the identification
    std::string ecrModelCode = "05"; // from the identification

    // It identified itself since its link opened: a register that only
    // missed its signs of life since is still in the conversation it was in.
    bool signedOn = false;
    bool endsWithK = false; // the last message sent ended with 'K'
    // Lines of the last message sent that end in K, each answered by "E".
    int entriesDue = 0;
    // Messages handed to the link for this register since the start, and
    // the number of the last one that was the sale's reply.
    uint64_t messagesSent = 0;
    uint64_t lastSaleMessage = 0;
    // `messagesSent` when the register's last keys came: the keys came after
    // every message while it is unchanged.
    uint64_t keysAfterMessage = UINT64_MAX;
    // Keys heard from the register and sale replies sent to it since the
    // start: while it stays the same, the register has sold nothing through
    // the station, so a zero clears no sale that a report has not shown.
    uint64_t salesHeard = 0;
    // The sale's last reply that went out: a receipt line that prints its
    // article shows the register carried it out.
    std::string lastReply;
    // The sale's reply handed to `outMsg`, until it goes (a job's line may
    // take its place first).
    std::string saleReply;

    // The on-line sale: the keys being taken apart, the article answered,
    // whether it is still to be booked, and the register's sale chain. Its
    // reply is built apart from `outMsg`, which may hold a job's request.
    SaleContext sale;

    int32_t requestsSent = 0;   // entries of the request list sent in this job
    int32_t requestsTotal = 0;  // entries to send in this job
    int32_t blocksReceived = 0; // data blocks received in this job
    // A request of this job has gone to the register. Blocks before it are
    // the rest of a dump asked before: an aborted read's register goes on
    // dumping until it is done, and its blocks answer nothing now.
    bool requestSent = false;
    // None, programming, or the phase of a read.
    ReaderPhase transferState = ReaderPhase::Idle;
    int32_t itemCounter = 0;     // the reader's record counter
    int32_t onlineCountdown = 0; // seconds before the register counts as off line

    // Reader working storage: the tail of a record split between blocks, the
    // option data gathered over their blocks, the totals dump.
    RecordCarry carry;
    std::string gathered;
    bool checkDumpClear = false; // every byte of the check dump so far was zero
    double dailyNetTotal = 0;    // what the register's last option block gave
    std::string totalsBuffer;    // up to TotalsBlocks × TotalsBlockSize bytes

    // Back to the start values of a run.
    void Reset() { *this = EcrContext{}; }
};
