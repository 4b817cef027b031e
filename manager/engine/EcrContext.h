#pragma once

#include "engine/ReaderPhase.h"
#include "image/RecordCarry.h"

#include <cstdint>
#include <string>

// What the station keeps of its conversation with one register.
struct EcrContext {
    // Totals blocks a register's totals dump fills at most; the rest is dropped.
    static constexpr std::size_t TotalsBlocks = 85;
    static constexpr std::size_t TotalsBlockSize = 192;

    std::string outMsg;      // to send next; empty = nothing
    std::string token;       // the token being handled by the sale dialogue
    std::string tokenTail;   // keys received before the reply was started
    std::string outputText;  // what the "Output" line shows for the reply
    std::string linkCode;    // link code of the article last looked up
    std::string ecrTypeCode = "0B";   // from the identification
    std::string ecrModelCode = "05";  // from the identification

    bool endsWithK = false;    // the last message sent ended with 'K'
    bool salePending = false;  // a sale is booked at the register's next message
    bool chainNext = false;    // a linked article is sold next
    bool chainReplay = false;  // a sale chain is being sold again

    int32_t requestsSent = 0;    // entries of the request list sent in this job
    int32_t requestsTotal = 0;   // entries to send in this job
    int32_t blocksReceived = 0;  // data blocks received in this job
    // None, programming, or the phase of a read.
    ReaderPhase transferState = ReaderPhase::Idle;
    int32_t itemCounter = 0;      // the reader's record counter
    int32_t onlineCountdown = 0;  // seconds before the register counts as off line

    // Reader working storage: the tail of a record split between blocks, the
    // option data gathered over their blocks, the totals dump.
    RecordCarry carry;
    std::string gathered;
    bool checkDumpClear = false;  // every byte of the check dump so far was zero
    std::string totalsBuffer;  // up to TotalsBlocks × TotalsBlockSize bytes

    // Back to the start values of a run.
    void Reset() { *this = EcrContext{}; }
};
