#pragma once

#include <string>

// What one receive step heard, as a value. The station hands it to the job
// that wants it: a read takes the data blocks, the sale dialogue the keys a
// register typed. Nothing of it stays behind in the station's state.
struct Received {
    enum class Kind {
        Nothing,         // no message, or one the conversation handled itself
        Ready,           // the register's lone CR
        DataBlock,       // a dump block or a piece of one ('&' first)
        Keys,            // keys typed on the register
        Identification,  // "!" and the register's name and codes
        Refusal,         // 'G'
        Acknowledgement, // 'E'
        ReceiptLine,     // a leader line the register printed
        LinkError,       // a frame cut or timed out on the line
    };

    Kind kind = Kind::Nothing;
    int ecr = 0;
    std::string bytes;       // the message as it came
    bool more = false;       // a block piece with more of the block to follow
    bool readFailed = false; // the message ended the register's part in a read
    bool fed = false;        // keys the station plays back (a linked article,
                             // keys held behind it), not typed just now
    // The register refused what it was last told: 'G', an 'E' that answers
    // no line ending in K, also when the line carrying it was cut short.
    bool refused = false;
    bool onLine = false; // the register was on line when it spoke
    // A register signed on for the first time in this run: its type read is
    // due, if nothing else runs.
    bool typeReadDue = false;
};
