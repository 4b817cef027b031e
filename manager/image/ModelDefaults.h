#pragma once

#include <string>
#include <string_view>

struct EcrModel;

// The NN-XY group of an identification reply: NN the model code, XY the type.
struct IdentificationCodes {
    std::string ModelCode = "05";
    std::string TypeCode = "0B";

    bool operator==(const IdentificationCodes&) const = default;
};

// Every "-" that follows two digits marks a group; the last one wins. A reply
// without a group gives model "05", type "0B".
IdentificationCodes FindIdentificationCodes(std::string_view reply);
// Whether the text holds such a group at all.
bool HasIdentificationCodes(std::string_view reply);

// The model code is always taken; the table sizes only while no type read has
// set the model in this run (the register's own type data know better).
void ApplyModelDefaults(EcrModel& model, const IdentificationCodes& codes);
