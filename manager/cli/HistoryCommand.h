#pragma once

#include <cstdio>
#include <string>
#include <vector>

// `vemo history ...` and `vemo sync ...`: the sales history, parsed and run
// here apart from the commands that talk to registers (they need no port, no
// image and no session).

// Whether the arguments (without the program's name) name one of these.
bool IsHistoryCommand(const std::vector<std::string>& args);

// Runs it; the exit status. `programDir` finds the default data folder.
int RunHistoryCommand(const std::vector<std::string>& args, const std::string& programDir,
                      std::FILE* out, std::FILE* err);
