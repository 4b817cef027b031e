#pragma once

#include "image/EcrRecord.h"

#include <vector>

// Data requests: what the station asks a register to dump.
enum class RequestCode {
    Plu1To500 = 927,
    Plu501To1000 = 928,
    Plu1001To1500 = 929,
    Plu1501To2000 = 930,
    Plu2001To2500 = 946,
    Plu2501To3000 = 947,
    Plu3001To3500 = 948,
    Departments = 920,
    Cashiers = 921,
    HeaderAndTrailer = 922,
    Messages = 923,
    VatAndOptions = 924,
    Totals = 925,
    ModelData = 926,
    SalesMemoryCheck = 931,
    Tenders = 945,
};

// 0x05 "204==": opens every request list but that of the type read.
EcrRecord OpeningRecord();
// 0x0A, the code, "=", the service code, "=".
EcrRecord RequestRecord(RequestCode code);
// The cashier report asks with its own control byte 0x0C and a leading "0=".
EcrRecord CashierReportRequest();

// The PLU requests that cover pluCount PLUs, 500 to a request (at least the
// first three: every model holds 1500 PLUs or more).
std::vector<RequestCode> PluRequestCodes(int pluCount);
