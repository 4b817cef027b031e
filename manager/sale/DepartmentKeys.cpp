/*
 * Maps a department number from 1 to 16 to its key text: department 11 gives "FR", since (11 - 1)
 * % 8 = 2 letters past 'P'.
 */
#include "sale/DepartmentKeys.h"

std::string DepartmentKey(int department) {
    if (department < 1 || department > 16) return {};
    const char letter = static_cast<char>('P' + (department - 1) % 8);
    return department > 8 ? std::string("F") + letter : std::string(1, letter);
}
