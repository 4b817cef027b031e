/*
 * Builds the on-screen keyboard's 77-character table from a file or the built-in rows, and applies
 * a key press to a field's text. Loading tries the data folder, then the program folder, and falls
 * back to the built-in rows.
 */
#include "edit/KeyboardLayout.h"

#include "common/TextLines.h"
#include "common/WholeFile.h"

#include <algorithm>

namespace {

constexpr std::string_view kBuiltIn = "1234567890 QWERTYUIOP ASDFGHJKL/ ZXCVBNM,.-";
constexpr const char* kFileName = "Keyboard.txt";

} // namespace

KeyboardLayout BuiltInKeyboard() {
    KeyboardLayout keys;
    keys.fill(' ');
    // The built-in string fills the first 43 keys; the rest stay blank.
    std::copy(kBuiltIn.begin(), kBuiltIn.end(), keys.begin());
    return keys;
}

KeyboardLayout KeyboardFromLines(const std::vector<std::string_view>& lines) {
    KeyboardLayout keys;
    keys.fill(' ');
    const size_t count = std::min(lines.size(), keys.size());
    for (size_t n = 0; n < count; ++n)
        keys[n] = lines[n].empty() ? '\0' : lines[n].front();
    return keys;
}

KeyboardLayout LoadKeyboard(const std::string& dataDir, const std::string& programDir) {
    for (const std::string& dir : {dataDir, programDir}) {
        // The first file that can be read wins, even an empty one, which leaves every key blank.
        auto content = ReadWholeFile(dir + kFileName);
        if (const auto* text = std::get_if<std::string>(&content))
            return KeyboardFromLines(SplitTextLines(*text));
    }
    return BuiltInKeyboard();
}

TypedText TypeKey(std::string_view text, int caret, int selectionLength, char key, int maxLength) {
    TypedText result{std::string(text), caret, false};
    const size_t at = std::clamp<size_t>(static_cast<size_t>(std::max(caret, 0)), 0, text.size());
    if (selectionLength > 0) result.text.erase(at, static_cast<size_t>(selectionLength));
    // The selection counts from the caret. A field still full once it is removed keeps its old
    // text and caret: "ABC" with caret 1, selection 1, key 'X' and max 3 gives "AXC" with caret 2.
    if (static_cast<int>(result.text.size()) >= maxLength) return {std::string(text), caret, false};
    result.text.insert(at, 1, key);
    result.caret = static_cast<int>(at) + 1;
    result.typed = true;
    return result;
}
