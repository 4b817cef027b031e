/*
 * Builds an inline SVG bar chart as one string. A first pass finds the largest value (and compared
 * value, when asked), which sets one vertical scale for all bars. A second pass writes each bar,
 * its optional comparison line and its label into equal-width slots across a fixed 600 by 220 view
 * box. All text goes through Html::Escape and every coordinate through Number.
 */
#include "web/SvgChart.h"

#include "web/HtmlText.h"

#include <algorithm>
#include <cstdio>

namespace {

// Formats a coordinate with one decimal, e.g. 132.456 becomes "132.5".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

} // namespace

std::string SvgBarChart(const std::vector<ChartBar>& bars, bool withCompared,
                        const std::string& description) {
    constexpr double Width = 600, Height = 220, Bottom = 24, Top = 8;
    double largest = 0;
    for (const ChartBar& bar : bars)
        largest = std::max({largest, bar.Value, withCompared ? bar.Compared : 0.0});
    // With no bars, or only zero and negative values, a largest value of 1 keeps the scale finite
    // and leaves every bar flat on the axis.
    if (largest <= 0) largest = 1;
    // Each bar gets an equal slot, e.g. 14 bars give 600 / 14 ≈ 42.9 units each.
    const double slot = bars.empty() ? Width : Width / static_cast<double>(bars.size());
    // The drawable height is 220 - 24 - 8 = 188 units, so the largest value reaches 8 units below
    // the top, and the 24 units at the bottom hold the labels.
    const double scale = (Height - Bottom - Top) / largest;
    std::string svg = "<svg class=\"chart\" viewBox=\"0 0 " + Number(Width) + " " + Number(Height) +
                      "\" role=\"img\" aria-label=\"" + Html::Escape(description) +
                      "\" xmlns=\"http://www.w3.org/2000/svg\">";
    svg += "<line x1=\"0\" y1=\"" + Number(Height - Bottom) + "\" x2=\"" + Number(Width) +
           "\" y2=\"" + Number(Height - Bottom) + "\" class=\"axis\"/>";
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const ChartBar& bar = bars[i];
        const double x = slot * static_cast<double>(i);
        // Negative values draw with zero height. The bar fills the middle 70% of its slot,
        // starting 15% in.
        const double height = std::max(0.0, bar.Value) * scale;
        svg += "<g><title>" + Html::Escape(bar.Title) + "</title>";
        svg += "<rect class=\"bar\" x=\"" + Number(x + slot * 0.15) + "\" y=\"" +
               Number(Height - Bottom - height) + "\" width=\"" + Number(slot * 0.7) +
               "\" height=\"" + Number(height) + "\"/>";
        // The compared mark spans 90% of the slot, wider than the bar, so it stays visible where
        // it crosses the bar.
        if (withCompared && bar.Compared > 0) {
            const double y = Height - Bottom - bar.Compared * scale;
            svg += "<line class=\"compared\" x1=\"" + Number(x + slot * 0.05) + "\" y1=\"" +
                   Number(y) + "\" x2=\"" + Number(x + slot * 0.95) + "\" y2=\"" + Number(y) +
                   "\"/>";
        }
        svg += "<text class=\"label\" x=\"" + Number(x + slot / 2) + "\" y=\"" +
               Number(Height - 6) + "\" text-anchor=\"middle\">" + Html::Escape(bar.Label) +
               "</text></g>";
    }
    return svg + "</svg>";
}
