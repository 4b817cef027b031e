#pragma once

#include <string>
#include <string_view>
#include <vector>

struct EcrConfigImage;

// The texts of the messages editor: header lines, the current trailer, the
// ten alternative trailers and the twenty cashier names in one list. The form
// edits a copy and writes it back when it is hidden: only the entries the
// operator changed, so that a line wider than the model's, only looked at,
// stays whole.
namespace MsgEdit {

inline constexpr int LabelLen = 30;

// Which text of the image an entry is: the place in the list moves with the
// header line count, this does not.
enum class Group { Header, Trailer, Message, Cashier };

struct Entry {
    Group group = Group::Header;
    int number = 1;      // within the group, from 1
    std::string label;   // "Header Line 1", "Current Trailer", "Cashier 20"...
    std::string text;    // as the image holds it, possibly wider than `width`
    int width = 0;       // characters the register prints of it
    bool edited = false; // changed by the operator and not yet written back

    // What the edit shows: the text cut to the width.
    std::string Shown() const { return text.substr(0, static_cast<size_t>(width)); }
};

// The words of the labels, from the caption table.
struct Labels {
    std::string headerLine, currentTrailer, altTrailer, cashier;
};

std::vector<Entry> BuildList(const EcrConfigImage& image, const Labels& labels);

// The list again from an image that changed under it, the operator's edits
// not yet written back kept, each with the text it was made on (a model with
// another header line count moves the entries, not the edits). An edit whose
// text the new list lacks (a header line beyond the new count) is dropped:
// write the list back first to keep it.
std::vector<Entry> Rebuild(const EcrConfigImage& image, const Labels& labels,
                           const std::vector<Entry>& previous);

// Text typed into entry `entry` (counted from 1): false when it holds a
// character no line can carry. A text wider than the entry is cut; the text
// the edit showed changes nothing.
bool SetText(std::vector<Entry>& list, int entry, std::string_view text);

// The edited entries back into the image, each into its own text whatever
// model the list was built for (a header line beyond the image's count goes
// into the room the image keeps for it), and then no longer edited; Modified
// is set when a text differs from what the image held. True in that case.
bool WriteBack(EcrConfigImage& image, std::vector<Entry>& list);

// Edits in `list` that a list built from `image` would have no entry for.
bool WouldDropEdits(const EcrConfigImage& image, const std::vector<Entry>& list);

// The text without its outer blanks, centred within width by blanks in front.
std::string Centered(std::string_view text, int width);

} // namespace MsgEdit
