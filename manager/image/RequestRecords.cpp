/*
 * Builds the records the station sends to ask a register for its data. Each record is one control
 * byte followed by text fields that end in "=". PluRequestCodes picks how many PLU range requests
 * a read needs.
 */
#include "image/RequestRecords.h"

namespace {

constexpr char OpeningByte = 0x05;
constexpr char RequestByte = 0x0A;
constexpr char CashierReportByte = 0x0C;

// For example, Cashiers (921) gives "921=", then ServiceCodeText, then "=".
std::string CodeAndServiceCode(RequestCode code) {
    return std::to_string(static_cast<int>(code)) + "=" + std::string(ServiceCodeText) + "=";
}

} // namespace

EcrRecord OpeningRecord() {
    return std::string(1, OpeningByte) + "204==";
}

EcrRecord RequestRecord(RequestCode code) {
    return std::string(1, RequestByte) + CodeAndServiceCode(code);
}

EcrRecord CashierReportRequest() {
    return std::string(1, CashierReportByte) + "0=" + CodeAndServiceCode(RequestCode::Cashiers);
}

std::vector<RequestCode> PluRequestCodes(int pluCount) {
    std::vector<RequestCode> codes{RequestCode::Plu1To500, RequestCode::Plu501To1000,
                                   RequestCode::Plu1001To1500};
    const std::pair<int, RequestCode> more[] = {{1500, RequestCode::Plu1501To2000},
                                                {2000, RequestCode::Plu2001To2500},
                                                {2500, RequestCode::Plu2501To3000},
                                                {3000, RequestCode::Plu3001To3500}};
    // The thresholds are strict. A pluCount of 2200 exceeds 1500 and 2000 but not 2500, so the
    // result is 927, 928, 929, 930 and 946. The first three codes come back for any count, even 0.
    for (const auto& [above, code] : more)
        if (pluCount > above) codes.push_back(code);
    return codes;
}
