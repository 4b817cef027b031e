/*
 * Turns one sales journal line into a BookingLine. The stamp runs up to the first space and the
 * second word must be "sale" or "void". After that, key=value words may come in any order, and
 * words without '=' or with unknown keys are passed over. A line is accepted only when register,
 * qty, price, amount and code were all read and the closing sold_amt was reached.
 */
#include "history/BookingLine.h"

#include "articles/SalesJournal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// The whole text must be the number: "12x", a leading space or a '+' fails.
bool ReadInteger(std::string_view text, int64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// strtod needs a terminated string, hence the copy of at most 40 characters. All of it must be
// read, and infinity and NaN are refused.
bool ReadDecimal(std::string_view text, double& value) {
    if (text.empty() || text.size() > 40) return false;
    const std::string copy(text);
    char* end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size() && std::isfinite(value);
}

} // namespace

std::optional<BookingLine> ParseBookingLine(std::string_view line) {
    // What a crash left of a line whose booking was never answered.
    if (EndsCutShort(line)) return std::nullopt;
    // A line with no space has no kind and is not a booking.
    const std::size_t kindAt = line.find(' ');
    if (kindAt == std::string_view::npos) return std::nullopt;
    BookingLine booking;
    booking.Stamp = std::string(line.substr(0, kindAt));
    line.remove_prefix(kindAt + 1);
    // The kind word has no '=', so the loop below passes over it.
    const std::string_view kind = line.substr(0, line.find(' '));
    if (kind != "sale" && kind != "void") return std::nullopt;
    booking.Void = kind == "void";
    bool hasEcr = false, hasQty = false, hasPrice = false, hasAmount = false, hasCode = false,
         complete = false;
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        const std::string_view word = line.substr(0, space);
        // The last word has no space after it; removing the rest of the line ends the loop.
        line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
        const std::size_t equals = word.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = word.substr(0, equals), value = word.substr(equals + 1);
        int64_t whole = 0;
        double number = 0;
        // A register outside 1 to 8 leaves hasEcr false, so the whole line is refused.
        if (key == "register" && ReadInteger(value, whole) && whole >= 1 && whole <= 8) {
            booking.Ecr = static_cast<int>(whole);
            hasEcr = true;
        } else if (key == "qty" && ReadDecimal(value, number)) {
            // Quantities are kept in thousandths, rounded: "1.5" gives 1500 and "0.0004" gives 0.
            booking.QtyThousandths = std::llround(number * 1000);
            hasQty = true;
        } else if (key == "price" && ReadDecimal(value, number)) {
            // A price written with decimals is rounded to whole units, halves away from zero:
            // "332.5" gives 333.
            booking.Price = std::llround(number);
            hasPrice = true;
        } else if (key == "amount" && ReadInteger(value, whole)) {
            booking.Amount = whole;
            hasAmount = true;
        } else if (key == "code") {
            // A code of "-" stands for no code and is kept empty.
            booking.Code = value == "-" ? std::string() : std::string(value);
            hasCode = true;
        } else if (key == "sold_amt") {
            // The last word of the line: the line is whole.
            complete = true;
        }
    }
    // A key that appears twice keeps its last value.
    if (!(hasEcr && hasQty && hasPrice && hasAmount && hasCode && complete)) return std::nullopt;
    return booking;
}
