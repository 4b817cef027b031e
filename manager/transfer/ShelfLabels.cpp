#include "transfer/ShelfLabels.h"

#include "common/PdfFile.h"

#include "articles/ArticleTable.h"
#include "transfer/CodePageText.h"

#include <zint.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <memory>

namespace {

std::string Amount(int64_t minor, int decimals) {
    const bool negative = minor < 0;
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(minor) : static_cast<uint64_t>(minor);
    uint64_t unit = 1;
    for (int n = 0; n < decimals; ++n)
        unit *= 10;
    std::string text = std::to_string(magnitude / unit);
    if (decimals > 0) {
        std::string fraction = std::to_string(magnitude % unit);
        text +=
            "." + std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
    }
    return (negative ? "-" : "") + text;
}

struct Quantity {
    double Amount;    // in kilograms or litres
    const char* Unit; // "kg" or "l"
};

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsCross(char c) {
    return c == 'x' || c == 'X' || c == '*';
}

// Whether a number may start or end at a position: not inside a word or
// another number.
bool Apart(char c) {
    return !std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != ',';
}

// The count of a multipack written before a quantity starting at `at`:
// the 6 of "6 X 1,5 L", the 3 of "3X33CL".
std::optional<int> CountBefore(std::string_view name, std::size_t at) {
    std::size_t p = at;
    while (p > 0 && name[p - 1] == ' ')
        --p;
    if (p == 0 || !IsCross(name[p - 1])) return std::nullopt;
    --p;
    while (p > 0 && name[p - 1] == ' ')
        --p;
    const std::size_t end = p;
    while (p > 0 && IsDigit(name[p - 1]))
        --p;
    if (p == end || end - p > 3 || (p > 0 && !Apart(name[p - 1]))) return std::nullopt;
    int count = 0;
    std::from_chars(name.data() + p, name.data() + end, count);
    return count > 0 ? std::optional<int>(count) : std::nullopt;
}

// The same written after the quantity's unit: the 6 of "1,5L X 6".
std::optional<int> CountAfter(std::string_view name, std::size_t at) {
    while (at < name.size() && name[at] == ' ')
        ++at;
    if (at >= name.size() || !IsCross(name[at])) return std::nullopt;
    ++at;
    while (at < name.size() && name[at] == ' ')
        ++at;
    const std::size_t start = at;
    while (at < name.size() && IsDigit(name[at]))
        ++at;
    if (at == start || at - start > 3 || (at < name.size() && !Apart(name[at])))
        return std::nullopt;
    int count = 0;
    std::from_chars(name.data() + start, name.data() + at, count);
    return count > 0 ? std::optional<int>(count) : std::nullopt;
}

// The last "<number><unit>" of a name: 500G, 1KG, 0,75 L, 250ML, 33CL, times
// the count of a multipack: 6 X 1,5 L, 3X33CL, 250G X 2 (the shelf's unit
// price is regulated: the whole pack's quantity counts).
std::optional<Quantity> QuantityIn(std::string_view name) {
    std::optional<Quantity> found;
    for (std::size_t at = 0; at < name.size(); ++at) {
        if (!std::isdigit(static_cast<unsigned char>(name[at]))) continue;
        if (at > 0 && !Apart(name[at - 1]) && !(IsCross(name[at - 1]) && CountBefore(name, at)))
            continue;
        std::size_t end = at;
        std::string number;
        while (end < name.size() &&
               (std::isdigit(static_cast<unsigned char>(name[end])) ||
                ((name[end] == '.' || name[end] == ',') && end + 1 < name.size() &&
                 std::isdigit(static_cast<unsigned char>(name[end + 1]))))) {
            number += name[end] == ',' ? '.' : name[end];
            ++end;
        }
        std::size_t unitAt = end;
        while (unitAt < name.size() && name[unitAt] == ' ')
            ++unitAt;
        std::size_t unitEnd = unitAt;
        std::string unit;
        while (unitEnd < name.size() && std::isalpha(static_cast<unsigned char>(name[unitEnd])))
            unit += static_cast<char>(std::tolower(static_cast<unsigned char>(name[unitEnd++])));
        double value = 0;
        const auto [stop, error] =
            std::from_chars(number.data(), number.data() + number.size(), value);
        if (error != std::errc() || stop != number.data() + number.size() || value <= 0) continue;
        struct Unit {
            const char* text;
            double factor;
            const char* base;
        };
        static const Unit units[] = {{"g", 0.001, "kg"}, {"gr", 0.001, "kg"}, {"kg", 1, "kg"},
                                     {"ml", 0.001, "l"}, {"cl", 0.01, "l"},   {"l", 1, "l"},
                                     {"lt", 1, "l"}};
        for (const Unit& u : units)
            if (unit == u.text) {
                const std::optional<int> count =
                    CountBefore(name, at) ? CountBefore(name, at) : CountAfter(name, unitEnd);
                found = Quantity{value * u.factor * count.value_or(1), u.base};
            }
        at = end;
    }
    return found;
}

// A Windows-1252 string for the PDF's Helvetica, its brackets escaped.
std::string PdfString(const std::string& utf8) {
    static const CodePageText windows1252("windows-1252");
    std::string bytes;
    for (std::size_t at = 0; at < utf8.size();) {
        // One character at a time, so that one the font lacks becomes '?'.
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(utf8[at]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        const auto converted = windows1252.FromUtf8(std::string_view(utf8).substr(at, length));
        bytes += converted && converted->size() == 1 ? *converted : std::string("?");
        at += length;
    }
    std::string escaped = "(";
    for (char c : bytes) {
        if (c == '(' || c == ')' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped + ")";
}

constexpr double PointsPerMm = 72.0 / 25.4;

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Helvetica-Bold's advance widths (thousandths of an em) of the printable
// ASCII characters, from the font's metrics; the names are set in it.
constexpr int BoldWidths[95] = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278, // ' '../
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611, // 0..?
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778, // @..O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556, // P.._
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611, // `..o
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584};     // p..~

// A character outside ASCII (an accented capital at most): as wide as the
// widest letters but W and M, so that a cut never falls short.
constexpr int OtherWidth = 778;

// A name cut to what fits a width at a size, measured with the bold font's
// own widths: a name in capitals is a third wider than an average text.
std::string Fitted(const std::string& text, double widthMm, double sizePt) {
    const double room = widthMm * PointsPerMm * 1000 / sizePt;
    double used = 0;
    std::string cut;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        std::size_t length = 1;
        if (byte >= 0xC0) {
            while (at + length < text.size() &&
                   (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
                ++length;
        }
        used += byte >= 32 && byte < 127 ? BoldWidths[byte - 32] : OtherWidth;
        if (used > room) break;
        cut.append(text, at, length);
        at += length;
    }
    return cut;
}

// The narrowest module a scanner reads reliably: 80 % of the EAN's nominal
// 0.33 mm.
constexpr double LeastModuleMm = 0.264;

// The bars of an EAN in the box, never narrower than the least module: a
// box too low for the bars' full height gets shorter bars (and digits), one
// too narrow gets none (false).
bool AddBars(LabelPage& page, const std::string& code, double x, double y, double width,
             double height) {
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) return false;
    symbol->symbology = BARCODE_EANX;
    symbol->show_hrt = 1;
    // Without its check digit (already checked), which libzint adds itself:
    // given whole, an 8-digit code would be taken for a short EAN-13.
    const std::string digits = code.substr(0, code.size() - 1);
    const auto* data = reinterpret_cast<const unsigned char*>(digits.data());
    if (ZBarcode_Encode(symbol.get(), data, static_cast<int>(digits.size())) >= ZINT_ERROR)
        return false;
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector) return false;
    const zint_vector& vector = *symbol->vector;
    if (vector.width <= 0 || vector.height <= 0) return false;
    // An EAN's narrowest bar is one module wide.
    double module = vector.width;
    for (const zint_vector_rect* bar = vector.rectangles; bar; bar = bar->next)
        if (bar->colour == -1 && bar->width > 0) module = std::min<double>(module, bar->width);
    const double least = LeastModuleMm / module;
    const double across = width / vector.width;
    if (across < least) return false;
    const double scale = std::max(std::min(across, height / vector.height), least);
    const double down = std::min(scale, height / vector.height);
    const double left = x + (width - vector.width * scale) / 2;
    for (const zint_vector_rect* bar = vector.rectangles; bar; bar = bar->next)
        if (bar->colour == -1)
            page.Bars.push_back(
                {left + bar->x * scale, y + bar->y * down, bar->width * scale, bar->height * down});
    for (const zint_vector_string* text = vector.strings; text; text = text->next) {
        const std::string digits(reinterpret_cast<const char*>(text->text),
                                 static_cast<std::size_t>(text->length));
        const double size = text->fsize * down * PointsPerMm;
        // zint places a string by its centre (or its ends); Helvetica's
        // digits are 0.556 em wide.
        const double textWidth = static_cast<double>(digits.size()) * 0.556 * size / PointsPerMm;
        double start = left + text->x * scale;
        if (text->halign == 0) start -= textWidth / 2;
        if (text->halign == 2) start -= textWidth;
        page.Texts.push_back({start, y + text->y * down, size, false, digits});
    }
    return true;
}

} // namespace

std::variant<LabelLayout, std::string> LabelLayout::Parse(std::string_view text, double marginMm) {
    LabelLayout layout;
    const std::size_t cross = text.find_first_of("xX");
    int columns = 0, rows = 0;
    if (cross != std::string_view::npos) {
        const auto c = std::from_chars(text.data(), text.data() + cross, columns);
        const auto r = std::from_chars(text.data() + cross + 1, text.data() + text.size(), rows);
        if (c.ec != std::errc() || c.ptr != text.data() + cross || r.ec != std::errc() ||
            r.ptr != text.data() + text.size())
            columns = rows = 0;
    }
    if (columns < 1 || columns > 10 || rows < 1 || rows > 20)
        return "\"" + std::string(text) +
               "\" is not columns x rows, such as 3x8 or 4x10 (at most 10x20)";
    if (!(marginMm >= 0 && marginMm <= 40)) return "a margin of 0 to 40 mm";
    layout.Columns = columns;
    layout.Rows = rows;
    layout.MarginMm = marginMm;
    return layout;
}

std::string UnitPriceText(std::string_view name, int64_t price, int decimals) {
    const auto quantity = QuantityIn(name);
    if (!quantity || price <= 0) return {};
    const double perUnit = static_cast<double>(price) / quantity->Amount;
    if (!(perUnit < 9e15)) return {};
    return Amount(static_cast<int64_t>(perUnit + 0.5), decimals) + " / " + quantity->Unit;
}

LabelArticle LabelFor(const ArticleTable& table, uint32_t record, int decimals, bool unitPrice) {
    static thread_local std::unique_ptr<CodePageText> codePage;
    if (!codePage || codePage->CodePage() != table.CodePage())
        codePage = std::make_unique<CodePageText>(table.CodePage());
    LabelArticle label;
    label.Name = codePage->ToUtf8(table.Text(record, NameField));
    const auto price = ReadScaled(table.File().Field(record, PriceField), 0).value_or(0);
    label.Price = Amount(price, decimals);
    if (unitPrice) label.UnitPrice = UnitPriceText(label.Name, price, decimals);
    label.Code = std::string(table.Text(record, BarCodeField));
    label.Ean = IsValidEan(label.Code);
    return label;
}

std::vector<LabelPage> LayOutLabels(const std::vector<LabelArticle>& labels,
                                    const LabelLayout& layout) {
    std::vector<LabelPage> pages;
    const double width =
        (A4WidthMm - 2 * layout.MarginMm - (layout.Columns - 1) * layout.GapMm) / layout.Columns;
    const double height =
        (A4HeightMm - 2 * layout.MarginMm - (layout.Rows - 1) * layout.GapMm) / layout.Rows;
    const std::size_t perPage = static_cast<std::size_t>(layout.Columns * layout.Rows);
    const double pad = std::min(2.0, width / 20);
    for (std::size_t n = 0; n < labels.size(); ++n) {
        if (n % perPage == 0) pages.emplace_back();
        LabelPage& page = pages.back();
        const auto slot = static_cast<int>(n % perPage);
        const double x = layout.MarginMm + (slot % layout.Columns) * (width + layout.GapMm);
        const double y = layout.MarginMm + (slot / layout.Columns) * (height + layout.GapMm);
        page.Frames.push_back({x, y, width, height});
        const LabelArticle& label = labels[n];
        // The name on top, the price large below it, the code at the foot.
        const double nameSize = std::clamp(height * 0.09 * PointsPerMm, 5.0, 11.0);
        const double priceSize = std::clamp(height * 0.24 * PointsPerMm, 8.0, 36.0);
        double line = y + pad + nameSize / PointsPerMm;
        page.Texts.push_back(
            {x + pad, line, nameSize, true, Fitted(label.Name, width - 2 * pad, nameSize)});
        line += priceSize / PointsPerMm;
        page.Texts.push_back({x + pad, line, priceSize, true, label.Price});
        if (!label.UnitPrice.empty()) {
            line += nameSize * 0.9 / PointsPerMm;
            page.Texts.push_back({x + pad, line, nameSize * 0.8, false, label.UnitPrice});
        }
        const double barsTop = line + pad;
        const double barsHeight = y + height - pad - barsTop;
        const bool drawn = label.Ean && barsHeight > 4 &&
                           AddBars(page, label.Code, x + pad, barsTop, width - 2 * pad, barsHeight);
        // Not an EAN: the code as text, marked, so it is not taken for one;
        // an EAN without room for readable bars says so.
        if (!drawn)
            page.Texts.push_back(
                {x + pad, y + height - pad, nameSize, false,
                 "[" + label.Code + "] " + (label.Ean ? "EAN: no room for bars" : "no EAN")});
    }
    return pages;
}

std::string LabelsPdf(const std::vector<LabelPage>& pages) {
    // Objects: 1 catalog, 2 page tree, 3 and 4 the fonts, then a page and
    // its content for each page.
    std::vector<std::string> objects(4);
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    std::string kids;
    const double pageWidth = A4WidthMm * PointsPerMm, pageHeight = A4HeightMm * PointsPerMm;
    const auto X = [](double mm) { return Number(mm * PointsPerMm); };
    const auto Y = [&](double mm) { return Number(pageHeight - mm * PointsPerMm); };
    for (const LabelPage& page : pages) {
        std::string content = "0.2 w 0.6 G\n";
        for (const DrawnBox& frame : page.Frames)
            content += X(frame.X) + " " + Y(frame.Y + frame.Height) + " " + X(frame.Width) + " " +
                       X(frame.Height) + " re S\n";
        content += "0 g\n";
        for (const DrawnBox& bar : page.Bars)
            content += X(bar.X) + " " + Y(bar.Y + bar.Height) + " " + X(bar.Width) + " " +
                       X(bar.Height) + " re f\n";
        for (const DrawnText& text : page.Texts)
            content += "BT /" + std::string(text.Bold ? "F2 " : "F1 ") + Number(text.SizePt) +
                       " Tf " + X(text.X) + " " + Y(text.Y) + " Td " + PdfString(text.Text) +
                       " Tj ET\n";
        const std::size_t pageObject = objects.size() + 1;
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(pageWidth) + " " +
                          Number(pageHeight) +
                          "] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents " +
                          std::to_string(pageObject + 1) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                          content + "endstream");
        kids += std::to_string(pageObject) + " 0 R ";
    }
    objects[1] =
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                 "/WinAnsiEncoding >>";
    objects[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding "
                 "/WinAnsiEncoding >>";
    return PdfFile(objects, "/Root 1 0 R");
}
