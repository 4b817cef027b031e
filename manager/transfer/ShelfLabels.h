#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class ArticleTable;

// How labels sit on an A4 sheet: columns × rows, the page's margins and the
// gap between labels, in millimetres.
struct LabelLayout {
    int Columns = 3;
    int Rows = 8;
    double MarginMm = 8;
    double GapMm = 2;

    // "3x8", "4x10" or any "CxR" (columns × rows) up to 10 × 20.
    static std::variant<LabelLayout, std::string> Parse(std::string_view text, double marginMm);
};

// What one label says, in UTF-8.
struct LabelArticle {
    std::string Name;
    std::string Price;     // "12.50"
    std::string UnitPrice; // "25.00 / kg", or empty
    std::string Code;
    bool Ean = false; // drawn as bars; otherwise as text with a mark
};

// An EAN-13 or EAN-8 with the right check digit. Here, so that the import's
// preview checks codes without the labels' drawing.
inline bool IsValidEan(std::string_view code) {
    if (code.size() != 8 && code.size() != 13) return false;
    if (!std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    int sum = 0;
    // Weights 3 and 1 from the digit before the check digit leftwards.
    for (std::size_t n = 0; n + 1 < code.size(); ++n) {
        const int digit = code[code.size() - 2 - n] - '0';
        sum += digit * (n % 2 == 0 ? 3 : 1);
    }
    return (10 - sum % 10) % 10 == code.back() - '0';
}

// "12.50 / kg" for a name that says how much it holds ("COFFEE 500G",
// "OIL 0,75 L", "JAM 250 ml"): the price per kilogram or litre; empty when
// the name says none.
std::string UnitPriceText(std::string_view name, int64_t price, int decimals);

// The label of a row: its name, PRICE (minor units) with `decimals`
// decimals, the price per unit when asked for.
LabelArticle LabelFor(const ArticleTable& table, uint32_t record, int decimals, bool unitPrice);

// A page drawn in millimetres from its top-left corner.
struct DrawnBox {
    double X, Y, Width, Height;
};
struct DrawnText {
    double X, Y; // the baseline's start
    double SizePt;
    bool Bold;
    std::string Text; // UTF-8
};
struct LabelPage {
    std::vector<DrawnBox> Bars;   // filled black
    std::vector<DrawnBox> Frames; // the labels' outlines, thin
    std::vector<DrawnText> Texts;
};

inline constexpr double A4WidthMm = 210;
inline constexpr double A4HeightMm = 297;

// The labels laid out on as many pages as they need; the bars of an EAN
// come from libzint.
std::vector<LabelPage> LayOutLabels(const std::vector<LabelArticle>& labels,
                                    const LabelLayout& layout);

// The pages as a PDF file (Helvetica, so text outside Windows-1252 shows
// as '?').
std::string LabelsPdf(const std::vector<LabelPage>& pages);
