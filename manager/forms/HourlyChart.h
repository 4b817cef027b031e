#pragma once

#include "reports/Report.h"

#include <QRectF>
#include <QWidget>

#include <array>
#include <optional>

class QPainter;

// The hourly sales of the totals report as 24 bars of the amount, with the
// receipts of the hour over each bar and a line over the chart that says so.
// One drawing serves the Reports tab and the PDF and printed pages.
using HourlyBars = std::array<QRectF, 24>;

// Where the bars stand in `area`: equal widths, heights in proportion to the
// largest amount (none drawn above the area when amounts are negative).
HourlyBars HourlyBarRects(const QRectF& area, const HourlySales& sales);

// The line over the chart. No caption of the table names it; it speaks plainly.
inline constexpr char HourlyChartLegend[] =
    "Sales by hour: each bar is the amount sold in that hour (0 to 23 below), "
    "the figure over it the number of receipts";

void DrawHourlyChart(QPainter& painter, const QRectF& area, const HourlySales& sales);

// The chart under the report memo; hidden when the report has no hours.
class HourlyChartWidget : public QWidget {
    Q_OBJECT
  public:
    explicit HourlyChartWidget(QWidget* parent = nullptr);

    void SetSales(const std::optional<HourlySales>& sales);
    // The bars as last laid out in the widget, for the tool tips.
    HourlyBars Bars() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

  private:
    QRectF ChartArea() const;

    std::optional<HourlySales> sales_;
};
