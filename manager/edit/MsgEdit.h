#pragma once

#include <string>
#include <string_view>
#include <vector>

struct EcrConfigImage;

// The texts of the messages editor: header lines, the current trailer, the
// ten alternative trailers and the twenty cashier names in one list. The form
// edits a copy and writes it back when it is hidden.
namespace MsgEdit {

inline constexpr int LabelLen = 30;

struct Entry {
    std::string label; // "Header Line 1", "Current Trailer", "Cashier 20"...
    std::string text;
    int width = 0; // characters the register prints of it
};

// The words of the labels, from the caption table.
struct Labels {
    std::string headerLine, currentTrailer, altTrailer, cashier;
};

std::vector<Entry> BuildList(const EcrConfigImage& image, const Labels& labels);

// Text typed into entry `entry` (counted from 1): false when it holds a
// character no line can carry. A text wider than the entry is cut.
bool SetText(std::vector<Entry>& list, int entry, std::string_view text);

// The list back into the image; Modified is set when a text differs from
// what the image held. True in that case.
bool WriteBack(EcrConfigImage& image, const std::vector<Entry>& list);

// The text without its outer blanks, centred within width by blanks in front.
std::string Centered(std::string_view text, int width);

} // namespace MsgEdit
