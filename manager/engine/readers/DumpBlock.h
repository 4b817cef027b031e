#pragma once

#include <string_view>

struct EcrContext;
struct StationState;

// One data block handed to a reader: the register that dumped it and the
// bytes after the kind byte.
struct DumpBlock {
    StationState& state;
    int ecr;
    EcrContext& context;
    std::string_view data;
    bool more; // more blocks of the same dump follow
};
