#pragma once

// What a Configure command programs. The numbers are those of the commands
// (4000 + mode), PLU prices excepted, which is command 4012.
enum class ProgrammingMode {
    Header = 1,
    Messages = 2,
    VatRates = 3,
    Cashiers = 4,
    Departments = 5,
    Plu = 6,
    Options = 7,
    Currencies = 8,
    AllData = 9,
    PluPrices = 10,
};

// The mode as the audit log names it: "header", "plu", "all-data" ...
inline const char* ProgrammingModeName(ProgrammingMode mode) {
    switch (mode) {
    case ProgrammingMode::Header:
        return "header";
    case ProgrammingMode::Messages:
        return "messages";
    case ProgrammingMode::VatRates:
        return "vat-rates";
    case ProgrammingMode::Cashiers:
        return "cashiers";
    case ProgrammingMode::Departments:
        return "departments";
    case ProgrammingMode::Plu:
        return "plu";
    case ProgrammingMode::Options:
        return "options";
    case ProgrammingMode::Currencies:
        return "currencies";
    case ProgrammingMode::AllData:
        return "all-data";
    case ProgrammingMode::PluPrices:
        return "plu-prices";
    }
    return "";
}

// Modes that send PLUs, and so may first read back what the register holds.
inline bool SendsPlus(ProgrammingMode mode) {
    return mode == ProgrammingMode::Plu || mode == ProgrammingMode::AllData;
}
