#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The characters of the on-screen keyboard's 77 keys (index 0 is key 1). A
// key whose character is a blank or a control character is not shown.
using KeyboardLayout = std::array<char, 77>;

// 1 to 0, Q to P, A to L and /, Z to M , . - with a blank after each of the
// first three rows; the other keys blank.
KeyboardLayout BuiltInKeyboard();

// Line n of "Keyboard.txt" gives key n its first character; an empty line a
// control character; keys past the file's end are blanks.
KeyboardLayout KeyboardFromLines(const std::vector<std::string_view>& lines);

// "Keyboard.txt" from the data folder, else the one beside the program, else
// the built-in layout. Both folders end in a separator or are empty.
KeyboardLayout LoadKeyboard(const std::string& dataDir, const std::string& programDir);

inline bool KeyShown(char key) {
    return static_cast<unsigned char>(key) > ' ';
}

// What typing `key` into a field does: the selection [selectionStart,
// selectionStart + selectionLength) is replaced, and the key goes in at the
// caret when the field has room below maxLength.
struct TypedText {
    std::string text;
    int caret = 0;
    bool typed = false;
};
TypedText TypeKey(std::string_view text, int caret, int selectionLength, char key, int maxLength);
