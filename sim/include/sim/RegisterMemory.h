#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vemo::sim {

// The register's memory as its firmware keeps it. Texts are held in the
// register's own character codes (bytes 32..130, the printable ASCII range
// maps to itself), never in the station's character set. Money is in minor
// units. These records are plain data: the emulator, its tests and the
// sample shop all fill and read them field by field.

struct PluItem {
    std::string description; // up to 11 register bytes
    int department = 0;      // 0-based
    bool singleItem = false;
    bool openPrice = false;
    int32_t price = 0;
    int32_t soldAmount = 0;   // open-price PLUs count money, not a price
    int32_t soldQuantity = 0; // thousandths
    int32_t stock = 0;
    std::string barCode; // up to 13 digits
};

struct DepartmentItem {
    std::string description;
    int vatCode = 0; // 0-based
    bool singleItem = false;
    uint32_t price = 0;
    int32_t soldAmount = 0;
    uint32_t itemsSold = 0;
    uint8_t entryLimit = 0;
};

struct TenderItem {
    std::string name;
    int decimals = 2;
    int rateDecimals = 0;
    bool foreign = false;
    uint32_t exchangeRate = 0;
};

struct CashierItem {
    std::string name;
    int64_t gross = 0;
    int64_t net = 0;
    int64_t loan = 0;
    int64_t pickup = 0;
    int64_t cash = 0;
    std::array<int64_t, 8> tender{};
};

struct SalesCounters {
    int64_t discountAmount = 0;
    int64_t markupAmount = 0;
    int64_t voidAmount = 0;
    int64_t refundAmount = 0;
    int16_t discountCount = 0;
    int16_t markupCount = 0;
    int16_t voidCount = 0;
    int16_t refundCount = 0;
    int64_t loanAmount = 0;
    int64_t pickupAmount = 0;
    int64_t cashAmount = 0;
    int16_t cashCount = 0;
    std::array<int64_t, 8> tenderAmount{};
    std::array<int16_t, 8> tenderCount{};
    std::array<int32_t, 24> hourReceipts{};
    std::array<int64_t, 24> hourAmount{};
    int64_t dailyNetTotal = 0;
};

// What the model data dump announces, and what bounds the tables.
struct ModelParameters {
    std::string modelCode = "05"; // two digits
    std::string typeCode = "0B";  // two characters
    uint8_t vatCount = 4;
    uint8_t vatFlags = 0;
    bool barCodeEnabled = true;
    bool tenderTableInUse = false;
    bool entryLimitEnabled = false;
    uint16_t optionMask = 0;
    uint8_t departmentCount = 8;
    uint16_t pluCount = 500;
    uint8_t lineLength = 18;
    uint8_t headerLineCount = 5;
    uint8_t cashierNameLength = 10;
    uint8_t currencyCount = 0;
};

struct RegisterOptions {
    bool idleTimeOff = false;
    bool closingLine = true;
    uint8_t setupByte = 0;
    uint8_t amountDecimals = 2;
    bool fiscal = false;
    uint8_t enabledCashiers = 4;
    uint16_t printerOptions = 0;
    std::array<int16_t, 9> vatRates{}; // hundredths of a percent
};

struct RegisterMemory {
    std::string name = "ECR";  // up to 12 bytes, sent when signing on
    std::string password;      // empty: the register asks for none
    ModelParameters model;
    RegisterOptions options;
    std::vector<PluItem> plus;                 // index 0 is PLU 1
    std::array<DepartmentItem, 16> departments{};
    std::array<TenderItem, 8> tenders{};
    std::array<CashierItem, 20> cashiers{};
    std::array<std::string, 8> headerLines{};
    std::string trailerLine;
    std::array<std::string, 10> messages{};
    SalesCounters totals;

    // Makes the PLU table as long as the model says, keeping what fits.
    void resizeToModel() { plus.resize(model.pluCount); }
};

} // namespace vemo::sim
