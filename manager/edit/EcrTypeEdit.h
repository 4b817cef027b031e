#pragma once

#include "edit/FieldRule.h"

#include <string>
#include <vector>

struct EcrModel;

// The model parameters as the ECR type form shows them. The four counts are
// typed; the rest are choices that cannot be wrong.
namespace EcrTypeEdit {

enum Field : int { DepNo = 1, PluNo, VatNo, CurrNo };
inline constexpr int Fields = 4;

FieldRule Rule(int field);

// The printer line widths the form offers, in the order of its choices.
inline constexpr int LineLens[] = {15, 18, 21, 24};

struct Entry {
    std::string depNo, pluNo, vatNo, currNo;
    bool entryLimit = false;
    bool barCode = false;
    bool currencies = false; // "Currencies"
    bool totalKeyM = false;  // "TOT = 'm'"
    int lineLenIndex = 3;    // -1: a width the form does not offer, none chosen
};

// What the form shows for the model.
Entry Shown(const EcrModel& model, bool totalKeyM);

// Name width on the receipt for a printer line: 3 fewer characters on an odd
// line, 4 on an even one.
int CashierNameLenFor(int lineLen);

struct Outcome {
    std::vector<Field> invalid; // in the form's order; each is "Wrong data"
    bool changed = false;       // some parameter of the model differs now
};

// Every field is checked on each call and the valid ones are stored even when
// another is not; the currencies, TotalKey and the cashier name width follow.
// Only what differs from what the form shows for the model is written: a
// parameter the operator did not change keeps the value it has, even one the
// form cannot show.
Outcome Commit(EcrModel& model, const Entry& entry);

} // namespace EcrTypeEdit
