#pragma once

#include <cstdio>
#include <string>
#include <vector>

// `vemo web` (the owner's pages) and `vemo web passwd` (their password):
// parsed and run here, apart from the commands that talk to registers.

// Whether the arguments (without the program's name) name it.
bool IsWebCommand(const std::vector<std::string>& args);

// Runs it; the exit status. `programDir` finds the default data folder.
int RunWebCommand(const std::vector<std::string>& args, const std::string& programDir,
                  std::FILE* in, std::FILE* out, std::FILE* err);
