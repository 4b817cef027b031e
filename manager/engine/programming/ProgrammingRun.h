#pragma once

#include "common/StationClock.h"
#include "image/EcrFlags.h"
#include "image/EcrRecord.h"
#include "image/programming/ProgrammingFile.h"
#include "image/programming/ProgrammingMode.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the station keeps of the Configure command under way: where its
// driver is waiting, and the file being played with its progress.
struct ProgrammingRun {
    // The driver never loops waiting: it stops in one of these, and the
    // poll step takes it on when the wait is over.
    enum class Wait {
        None,
        ForIdle,         // another read is still running
        ForTypeRead,     // the type read of the first target
        ForVerification, // the verification read of the PLUs
    };

    Wait wait = Wait::None;
    ProgrammingMode mode = ProgrammingMode::Header;
    // What the run sends, as the audit log names it: a mode ("plu"), or
    // one PLU from the editor ("plu 5").
    std::string what;
    int typeReadEcr = 0;
    bool typeReadEcrFailedBefore = false;
    // `VerifyPending`: the mode held back while a verification read runs.
    int VerifyPending = 0;
    // The PLU the PLU editor asked to send (command 4011).
    int singlePlu = 0;

    // The file being played, as read back from "prog1.out". Each register
    // takes its next line at its own ready: one that waited for another
    // would have its ready answered by the link meanwhile and stay silent
    // until its next sign of life, a second or so for every line.
    std::vector<EcrRecord> lines;
    bool opensWithUncountedLine = false;
    EcrFlags taking{};                               // in the run and not dropped out
    OneBasedArray<std::size_t, EcrCount> nextLine{}; // the next line each register gets
    OneBasedArray<EcrRecord, EcrCount> given{};      // the line it holds, until sent
    // Its line was put aside for a message of the engine's own (the sign-on
    // request after a broken message) and goes again after it.
    EcrFlags displaced{};
    // `messagesSent` when it was given its line: a sale's reply that took
    // the line's place and went out in the same turn is the message after.
    OneBasedArray<uint64_t, EcrCount> givenAtMessage{};
    std::vector<ProgSectionEntry> ProgSections;
    int32_t ProgLineTotal = 0;
    int32_t ProgSection = 0;      // current entry, from 1
    int32_t ProgSectionStart = 0; // running count where it began
    int32_t progLine = 0;         // lines every register still taking part has been given

    // When each register was given the line it holds. A register that has
    // not asked for it long after (unplugged, switched off) drops out, so
    // that the others finish.
    OneBasedArray<StationClock::TimePoint, EcrCount> lineGivenAt{};
    std::chrono::milliseconds silenceLimit{10000};
};
