/*
 * Builds a register memory in which every table is filled from its index and a salt, for tests
 * that copy one register onto another. The model is set first, then the tables are sized to it,
 * then each PLU, department, tender, cashier, header, message and option gets a value that differs
 * between salt 0 and any other salt. A field that was not copied would therefore still show the
 * first register's value.
 */
#pragma once

#include "sim/RegisterMemory.h"

#include <string>

// A register with every table filled and told apart by `salt`, so that a
// copy from one register to another shows in each field.
inline vemo::sim::RegisterMemory ShopRegister(const std::string& name, int salt,
                                              int pluCount = 1500) {
    vemo::sim::RegisterMemory m;
    m.name = name;
    m.model.modelCode = "05";
    m.model.typeCode = "0B";
    m.model.vatCount = 4;
    m.model.barCodeEnabled = true;
    m.model.tenderTableInUse = true;
    m.model.departmentCount = 8;
    m.model.pluCount = static_cast<uint16_t>(pluCount);
    m.model.lineLength = 18;
    m.model.headerLineCount = 5;
    m.model.cashierNameLength = 10;
    m.model.currencyCount = 2;
    // Called once every model field is set and before the tables below are written by index.
    m.resizeToModel();
    // Only zero versus nonzero shows in the texts: salt 0 gives "A", while salt 1 and salt 5 both
    // give "B".
    const std::string tag = salt ? "B" : "A";
    for (int i = 0; i < pluCount; ++i) {
        auto& plu = m.plus[static_cast<std::size_t>(i)];
        plu.description = tag + "ART" + std::to_string(i + 1);
        plu.department = (i + salt) % 8;
        plu.singleItem = (i + salt) % 7 == 0;
        plu.openPrice = i % 50 == 3;
        // Open-price rows (i = 3, 53, 103, ...) keep price 0 under any salt; every other price
        // ends up salt apart, e.g. i = 0 gives 10 for salt 0 and 11 for salt 1.
        plu.price = plu.openPrice ? 0 : (i + 1) * 10 + salt;
        plu.stock = i % 5 + 1 + salt;
        // The step of 3 keeps the two registers' codes apart for salt 1 or 2: salt 0 gives
        // 8000000000000, 8000000000003, ..., and salt 1 gives 8000000000001, 8000000000004, ...
        plu.barCode = std::to_string(8000000000000LL + i * 3 + salt);
    }
    for (int d = 0; d < 8; ++d) {
        auto& dept = m.departments[static_cast<std::size_t>(d)];
        dept.description = tag + "DEPT " + std::to_string(d + 1);
        dept.vatCode = (d + salt) % 4;
        dept.singleItem = d == 3;
        dept.price = static_cast<uint32_t>(100 * d + salt);
        dept.entryLimit = static_cast<uint8_t>(d + 1 + salt);
    }
    m.tenders[0] = {tag + "DOLLAR", 2, 3, true, static_cast<uint32_t>(10850 + salt)};
    m.tenders[1] = {tag + "POUND", 2, 4, true, static_cast<uint32_t>(8600 + salt)};
    for (int c = 0; c < 20; ++c)
        m.cashiers[static_cast<std::size_t>(c)].name = tag + "CASH " + std::to_string(c + 1);
    for (int h = 0; h < 5; ++h)
        m.headerLines[static_cast<std::size_t>(h)] = tag + "HEADER LINE " + std::to_string(h + 1);
    m.trailerLine = tag + "THANK YOU";
    for (int n = 0; n < 10; ++n)
        m.messages[static_cast<std::size_t>(n)] = tag + "MESSAGE " + std::to_string(n + 1);
    m.options.vatRates = {static_cast<int16_t>(2200 + salt), 1000, 400, 0};
    m.options.idleTimeOff = salt != 0;
    m.options.enabledCashiers = static_cast<uint8_t>(6 + salt);
    m.options.printerOptions = static_cast<uint16_t>(0x1234 + salt);
    m.options.fiscal = false;
    return m;
}
