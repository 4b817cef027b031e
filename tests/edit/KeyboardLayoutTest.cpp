// The on-screen keyboard: its layouts and what a key does to a field.
#include "edit/KeyboardLayout.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Joins only the keys KeyShown accepts, so blank slots drop out and the layout can be compared by
// its visible keys.
std::string ShownKeys(const KeyboardLayout& keys) {
    std::string shown;
    for (char key : keys)
        if (KeyShown(key)) shown += key;
    return shown;
}

TEST(KeyboardLayout, BuiltInKeys) {
    const KeyboardLayout keys = BuiltInKeyboard();
    // Forty keys are visible, yet the layout has more slots: index 10 and index 43 are blanks.
    EXPECT_EQ(ShownKeys(keys), "1234567890QWERTYUIOPASDFGHJKL/ZXCVBNM,.-");
    EXPECT_EQ(keys[0], '1');
    EXPECT_FALSE(KeyShown(keys[10])) << "key 11 is a blank";
    EXPECT_EQ(keys[42], '-');
    EXPECT_FALSE(KeyShown(keys[43]));
}

TEST(KeyboardLayout, FromTheDataFolderThenBesideTheProgramThenBuiltIn) {
    TempFolder data, program;
    // With no Keyboard.txt in either folder, the built-in layout is used.
    EXPECT_EQ(LoadKeyboard(data.Dir(), program.Dir()), BuiltInKeyboard());
    // The program folder's file is read when the data folder has none, and its CRLF line ends are
    // not taken as keys.
    program.Write("Keyboard.txt", "\xc0\r\n\xc8\r\n");
    EXPECT_EQ(ShownKeys(LoadKeyboard(data.Dir(), program.Dir())), "\xc0\xc8");
    // The data folder's file comes first, even though the program folder still has one.
    data.Write("Keyboard.txt", "A\nBx\n\nD\n");
    const KeyboardLayout keys = LoadKeyboard(data.Dir(), program.Dir());
    EXPECT_EQ(ShownKeys(keys), "ABD")
        << "only the first character of a line; an empty line hides its key";
    EXPECT_EQ(keys[2], '\0');
}

TEST(KeyboardLayout, ManyLinesStopAtTheLastKey) {
    // Of 90 lines only 77 become keys, as the layout has 77 slots and extra lines are dropped.
    std::vector<std::string> lines(90, "Z");
    std::vector<std::string_view> views(lines.begin(), lines.end());
    EXPECT_EQ(ShownKeys(KeyboardFromLines(views)), std::string(77, 'Z'));
}

TEST(KeyboardLayout, TypingIntoAField) {
    struct Case {
        const char* text;
        int caret, selection;
        const char* result;
        int newCaret;
        bool typed;
    };
    // A limit of 11 characters: the key goes in at the caret and the caret moves past it. A full
    // field with no selection refuses the key. A selection of 3 from caret 2 is replaced by the
    // key, leaving the caret at 3.
    const Case cases[] = {
        {"ABC", 1, 0, "AXBC", 2, true},
        {"ABCDEFGHIJK", 11, 0, "ABCDEFGHIJK", 11, false}, // full, nothing selected
        {"ABCDEFGHIJK", 2, 3, "ABXFGHIJK", 3, true},      // the selection gives way
        {"", 0, 0, "X", 1, true},
    };
    for (const Case& c : cases) {
        const TypedText typed = TypeKey(c.text, c.caret, c.selection, 'X', 11);
        EXPECT_EQ(typed.text, c.result) << c.text;
        EXPECT_EQ(typed.caret, c.newCaret) << c.text;
        EXPECT_EQ(typed.typed, c.typed) << c.text;
    }
}

} // namespace
