/*
 * Compares two RegisterMemory values section by section. Each function returns one line per
 * differing field, written as what: 'held' against 'wanted', or an empty string when the section
 * matches. Each section walks only as many entries as the wanted memory's model or options give,
 * indexing the held memory with the same positions. AllData joins the sections one after another
 * into one text.
 */
#pragma once

#include "sim/RegisterMemory.h"

#include <string>

// The first difference between two registers' memories in what a Configure
// command sends, or "" when there is none. Stock and sales counters are the
// register's own and never sent.
namespace MemoryDifference {

// Texts are compared without the blanks that fill them to their width: a
// register keeps what it was sent, padding included.
inline std::string Field(const std::string& what, std::string held, std::string wanted) {
    // Trailing blanks are dropped from both sides, so "MILK   " and "MILK" count as equal; leading
    // blanks still count.
    while (!held.empty() && held.back() == ' ')
        held.pop_back();
    while (!wanted.empty() && wanted.back() == ' ')
        wanted.pop_back();
    return held == wanted ? "" : what + ": '" + held + "' against '" + wanted + "'\n";
}
// Numbers are compared as their decimal text, which has no trailing blanks, so one line format
// serves both kinds.
inline std::string Field(const std::string& what, long long held, long long wanted) {
    return Field(what, std::to_string(held), std::to_string(wanted));
}

using vemo::sim::RegisterMemory;

inline std::string Plus(const RegisterMemory& held, const RegisterMemory& wanted) {
    std::string diff = Field("PLU count", static_cast<long long>(held.plus.size()),
                             static_cast<long long>(wanted.plus.size()));
    // The entries are compared only while nothing differs yet: a count mismatch skips them all,
    // which also keeps the held index in range, and after the first PLU with a difference the loop
    // stops, so at most one PLU's lines appear.
    for (std::size_t i = 0; i < wanted.plus.size() && diff.empty(); ++i) {
        const auto& h = held.plus[i];
        const auto& w = wanted.plus[i];
        const std::string at = "PLU " + std::to_string(i + 1) + " ";
        diff += Field(at + "description", h.description, w.description) +
                Field(at + "price", h.price, w.price) +
                Field(at + "department", h.department, w.department) +
                Field(at + "single item", h.singleItem, w.singleItem) +
                Field(at + "open price", h.openPrice, w.openPrice) +
                Field(at + "bar code", h.barCode, w.barCode);
    }
    return diff;
}

inline std::string Departments(const RegisterMemory& held, const RegisterMemory& wanted) {
    std::string diff;
    // Unlike PLUs, every department up to the wanted model's count is compared and all differences
    // are collected.
    for (std::size_t d = 0; d < wanted.model.departmentCount; ++d) {
        const auto& h = held.departments[d];
        const auto& w = wanted.departments[d];
        const std::string at = "department " + std::to_string(d + 1) + " ";
        diff += Field(at + "description", h.description, w.description) +
                Field(at + "price", h.price, w.price) + Field(at + "VAT", h.vatCode, w.vatCode) +
                Field(at + "single item", h.singleItem, w.singleItem);
    }
    return diff;
}

inline std::string Currencies(const RegisterMemory& held, const RegisterMemory& wanted) {
    std::string diff;
    for (std::size_t t = 0; t < wanted.model.currencyCount; ++t) {
        const auto& h = held.tenders[t];
        const auto& w = wanted.tenders[t];
        const std::string at = "currency " + std::to_string(t + 1) + " ";
        diff += Field(at + "name", h.name, w.name) +
                Field(at + "rate", h.exchangeRate, w.exchangeRate) +
                Field(at + "rate decimals", h.rateDecimals, w.rateDecimals) +
                Field(at + "decimals", h.decimals, w.decimals) +
                Field(at + "foreign", h.foreign, w.foreign);
    }
    return diff;
}

inline std::string Cashiers(const RegisterMemory& held, const RegisterMemory& wanted) {
    std::string diff =
        Field("enabled cashiers", held.options.enabledCashiers, wanted.options.enabledCashiers);
    // The enabled count is compared first, then the names of that many cashiers from the wanted
    // side, so the names of disabled cashiers never count.
    for (std::size_t c = 0; c < wanted.options.enabledCashiers; ++c)
        diff += Field("cashier " + std::to_string(c + 1), held.cashiers[c].name,
                      wanted.cashiers[c].name);
    return diff;
}

inline std::string Messages(const RegisterMemory& held, const RegisterMemory& wanted) {
    std::string diff = Field("trailer", held.trailerLine, wanted.trailerLine);
    // Ten message lines are compared whatever the model.
    for (std::size_t n = 0; n < 10; ++n)
        diff += Field("message " + std::to_string(n + 1), held.messages[n], wanted.messages[n]);
    return diff;
}

inline std::string Options(const RegisterMemory& held, const RegisterMemory& wanted) {
    return Field("printer options", held.options.printerOptions, wanted.options.printerOptions) +
           Field("idle time off", held.options.idleTimeOff, wanted.options.idleTimeOff);
}

inline std::string Header(const RegisterMemory& held, const RegisterMemory& wanted) {
    std::string diff;
    // Only as many header lines as the wanted model has are compared.
    for (std::size_t h = 0; h < wanted.model.headerLineCount; ++h)
        diff +=
            Field("header " + std::to_string(h + 1), held.headerLines[h], wanted.headerLines[h]);
    return diff;
}

// Everything "All Data" programs (neither the header nor the VAT rates).
inline std::string AllData(const RegisterMemory& held, const RegisterMemory& wanted) {
    // The sections are joined in this order, so the first line of the result comes from the
    // earliest section that differs.
    return Plus(held, wanted) + Departments(held, wanted) + Currencies(held, wanted) +
           Cashiers(held, wanted) + Messages(held, wanted) + Options(held, wanted);
}

} // namespace MemoryDifference
