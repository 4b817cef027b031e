#pragma once

// The value lines of the "RS232 Monitor" tab, numbered as their labels.
enum class MonitorLine {
    NewSkuStatus = 1,
    Ecr = 2,             // the register just heard, or its identification
    Input = 3,           // the last input text or the "DUMP Block" count
    Output = 4,          // the last reply
    TransferStatus = 5,  // "DUMP Sequence", "DUMP Completed ", errors
    OnlineEcrs = 6,      // "Connected" / "NOT CONNECTED!", then the on-line list
    FailOn = 7,          // "Fail On" and the failed registers
    Handshake = 8,       // the bytes of a message that started the handshake
    Buffers = 9,         // "Buffer for ECRs: " and the request counters
    Identification = 10, // identification messages and "Smezzato"
};
