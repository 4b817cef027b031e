#pragma once

#include <string_view>

// The sales memory check dump says only one thing: whether the register's
// sales memory is all zero, in which case programming may send everything
// without reading the PLUs back first.
bool SalesMemoryClear(std::string_view checkData);
