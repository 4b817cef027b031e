#pragma once

#include <string>
#include <vector>

// A bar chart drawn by the server as SVG: nothing is fetched and no script
// runs. Each bar is the current figure; the mark over it, when given, the
// figure compared with (the same weekday last week).
struct ChartBar {
    std::string Label; // under the bar: "9", "10" ...
    double Value = 0;
    double Compared = 0;
    std::string Title; // shown on hover: "10:00 12.50 (last week 9.00)"
};

// The chart scales to the page's width (viewBox); `description` is its text
// for screen readers.
std::string SvgBarChart(const std::vector<ChartBar>& bars, bool withCompared,
                        const std::string& description);
