/*
 * Builds the two fixed control records sent to registers.
 */
#include "image/ControlRecords.h"

EcrRecord BrokenMessageRecord() {
    return "D113==";
}

EcrRecord AbortRecord(char totalKey) {
    return std::string("=K") + totalKey + "K";
}
