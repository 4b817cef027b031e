#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// `vemo [--data DIR] articles import|export|undo|reprice ...`: the article
// table in and out, without the registers. Its own options, parsed here.
// Nothing when the arguments name another command.
std::optional<int> RunArticlesIfAsked(const std::vector<std::string>& args,
                                      const std::string& programDir, std::FILE* out,
                                      std::FILE* err);

namespace HelpTexts {
// The help of `vemo articles`.
std::string ArticlesHelp();
} // namespace HelpTexts
