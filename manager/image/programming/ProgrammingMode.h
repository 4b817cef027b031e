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

// Modes that send PLUs, and so may first read back what the register holds.
inline bool SendsPlus(ProgrammingMode mode) {
    return mode == ProgrammingMode::Plu || mode == ProgrammingMode::AllData;
}
