/*
 * Lays out and paints a day's sales as 24 bars, one per hour, and gives the widget a tool tip for
 * each hour. HourlyBarRects computes the bar geometry from an area alone. DrawHourlyChart and the
 * widget's tool tips both use that geometry, so painted bars and hover rectangles line up on any
 * painter. The widget keeps an optional copy of the sales; SetSales shows or hides it, and
 * painting and tool tips do nothing without sales.
 */
#include "HourlyChart.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Room under the bars for the hours, over them for the receipt counts, and
// at the top for the legend.
constexpr double LabelShare = 0.12;

// Takes two label heights off the top (the legend, then the receipt count over the tallest bar)
// and one off the bottom (the hour numbers); e.g. height 100 gives label 12 and bars 64 high, from
// top+24 to bottom-12.
QRectF BarsArea(const QRectF& area) {
    const double label = area.height() * LabelShare;
    return area.adjusted(0, 2 * label, 0, -label);
}

// Amounts are kept in minor units; e.g. 12345 with 2 decimals becomes "123.45".
QString AmountText(double minorUnits, int decimals) {
    return QString::number(minorUnits / std::pow(10.0, decimals), 'f', decimals);
}

} // namespace

HourlyBars HourlyBarRects(const QRectF& area, const HourlySales& sales) {
    const QRectF bars = BarsArea(area);
    double largest = 0;
    // Starts at 0, so negative amounts never raise the scale; if no amount is positive, largest
    // stays 0 and every bar gets height 0 instead of dividing by zero.
    for (double amount : sales.Amount)
        largest = std::max(largest, amount);
    const double slot = bars.width() / 24.0;
    HourlyBars rects;
    for (std::size_t hour = 0; hour < 24; ++hour) {
        const double share = largest > 0 ? std::max(0.0, sales.Amount[hour]) / largest : 0.0;
        const double height = bars.height() * share;
        // Each bar fills the middle 70% of its slot and stands on the bottom of the bars area;
        // e.g. width 240 gives slot 10, so hour 3 starts at left+31.5 and is 7 wide.
        rects[hour] = QRectF(bars.left() + slot * static_cast<double>(hour) + slot * 0.15,
                             bars.bottom() - height, slot * 0.7, height);
    }
    return rects;
}

void DrawHourlyChart(QPainter& painter, const QRectF& area, const HourlySales& sales) {
    // Font and pen changes are undone by restore(), so the caller's painter is left as it was.
    painter.save();
    const HourlyBars rects = HourlyBarRects(area, sales);
    const QRectF bars = BarsArea(area);
    const double label = area.height() * LabelShare;
    QFont font = painter.font();
    font.setPointSizeF(std::max(4.0, font.pointSizeF() * 0.7));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), label),
                     Qt::AlignLeft | Qt::AlignVCenter, HourlyChartLegend);
    painter.drawLine(bars.bottomLeft(), bars.bottomRight());
    const double slot = bars.width() / 24.0;
    for (std::size_t hour = 0; hour < 24; ++hour) {
        painter.fillRect(rects[hour], QColor(70, 110, 170));
        const QRectF under(bars.left() + slot * static_cast<double>(hour), bars.bottom(), slot,
                           label);
        painter.drawText(under, Qt::AlignCenter, QString::number(hour));
        // Hours without receipts get no figure; the figure sits in a label-high band just above
        // its bar's top.
        if (sales.Receipts[hour] != 0) {
            const QRectF over(under.left(), rects[hour].top() - label, slot, label);
            painter.drawText(over, Qt::AlignCenter, QString::number(sales.Receipts[hour], 'f', 0));
        }
    }
    painter.restore();
}

HourlyChartWidget::HourlyChartWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("HourlyChart");
    setMinimumHeight(130);
    // Stays hidden until SetSales gives it sales.
    setVisible(false);
}

void HourlyChartWidget::SetSales(const std::optional<HourlySales>& sales) {
    sales_ = sales;
    setVisible(sales_.has_value());
    update();
}

QRectF HourlyChartWidget::ChartArea() const {
    return QRectF(rect()).adjusted(4, 4, -4, -4);
}

HourlyBars HourlyChartWidget::Bars() const {
    return sales_ ? HourlyBarRects(ChartArea(), *sales_) : HourlyBars{};
}

void HourlyChartWidget::paintEvent(QPaintEvent*) {
    if (!sales_) return;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    DrawHourlyChart(painter, ChartArea(), *sales_);
}

bool HourlyChartWidget::event(QEvent* event) {
    // Other events, and tool tips while there are no sales, take Qt's normal path.
    if (event->type() != QEvent::ToolTip || !sales_) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const HourlyBars bars = Bars();
    const double slot = ChartArea().width() / 24.0;
    // The pointer's x is divided into slots; e.g. slot 10 and x 37 past the area's left give hour
    // 3.
    const auto hour = static_cast<int>((help->pos().x() - ChartArea().left()) / slot);
    // Past the last slot there is no hour: any tip is hidden and the event is consumed.
    if (hour < 0 || hour > 23) {
        QToolTip::hideText();
        return true;
    }
    const auto at = static_cast<std::size_t>(hour);
    // Gives e.g. "03:00 - 03:59  123.45  (7)"; passing the bar's rectangle makes Qt hide the tip
    // once the cursor leaves it.
    QToolTip::showText(help->globalPos(),
                       QString("%1:00 - %1:59  %2  (%3)")
                           .arg(hour, 2, 10, QChar('0'))
                           .arg(AmountText(sales_->Amount[at], sales_->AmountDecimals))
                           .arg(sales_->Receipts[at], 0, 'f', 0),
                       this, bars[at].toRect());
    return true;
}
