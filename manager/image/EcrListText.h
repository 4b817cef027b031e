#pragma once

#include "image/EcrFlags.h"

#include <string>

// `EcrListText`: the caption " ECR : " and each flagged register followed by
// ", ", the second-to-last character then turned into '.', so that flags 1
// and 3 read " ECR : 1, 3. ".
std::string EcrListText(const std::string& caption, const EcrFlags& flags);

// The same list with each register's name after its number ("1=CASSA A, 3.
// "), for the report header; a register that has given no name shows the
// number alone.
std::string EcrListText(const std::string& caption, const EcrFlags& flags,
                        const OneBasedArray<std::string, EcrCount>& names);
