#pragma once

#include "cli/CliRequest.h"

#include <optional>
#include <string>
#include <vector>

// The command line turned into a request, or the reason it cannot be.
struct ParsedArguments {
    std::optional<CliRequest> request;
    std::string error;   // set when request is empty
    std::string command; // the command named, for the usage line; "" if none
};

// args: the arguments after the program name.
ParsedArguments ParseArguments(const std::vector<std::string>& args);
