/*
 * True when every byte is zero; an empty dump also counts as clear.
 */
#include "image/CheckBlock.h"

bool SalesMemoryClear(std::string_view checkData) {
    return checkData.find_first_not_of('\0') == std::string_view::npos;
}
