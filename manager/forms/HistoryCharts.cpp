/*
 * Paints the History charts with QPainter into any rectangle, so one routine serves the widget,
 * the PDF and the printer. DrawHistoryCharts picks one column through ChartedColumn. It gives the
 * top 45% of the area to DrawTrend and the bottom half to DrawBars, and saves and restores the
 * painter around them. Cells are optional strings read as numbers by Value. HistoryChartWidget
 * only keeps a pointer to a table owned elsewhere, which must live while it is set, and repaints
 * each time SetTable changes it.
 */
#include "HistoryCharts.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <map>

namespace {

// After sorting, the bars past the twentieth largest are dropped.
constexpr int MostBars = 20;
const QColor BarColour(70, 110, 170);
const QColor LineColour(200, 90, 40);
const QColor PreviousColour(120, 160, 90);

double Value(const std::optional<std::string>& text) {
    // A missing cell counts as 0; strtod reads only the number at the start of the text, and 0
    // when there is none.
    return text ? std::strtod(text->c_str(), nullptr) : 0.0;
}

// What names a row under its bar: the row's own key (the article, the
// department, the hour ...), else its register, else its period.
QString RowLabel(const HistoryTable& table, const std::vector<std::optional<std::string>>& row) {
    QStringList words;
    // The columns from index 3 up to the first figure (an amount, a quantity or a name containing
    // "count") are the key; their non-empty cells are joined with spaces.
    for (std::size_t i = 3; i < table.Columns.size(); ++i) {
        const auto kind = table.Columns[i].Kind;
        if (kind == HistoryColumn::Type::Amount || kind == HistoryColumn::Type::Quantity) break;
        if (table.Columns[i].Name.find("count") != std::string::npos) break;
        if (row[i] && !row[i]->empty()) words << QString::fromUtf8(row[i]->c_str());
    }
    // The register, with the "ECR" prefix, is used only when the row has no key words; the period
    // is used only when there is no register either.
    if (words.isEmpty() && row[1]) words << QString("ECR %1").arg(row[1]->c_str());
    if (words.isEmpty() && row[2]) words << QString::fromUtf8(row[2]->c_str());
    return words.join(' ');
}

void Frame(QPainter& painter, const QRectF& area, const QString& title) {
    painter.setPen(Qt::black);
    // The title takes the top 12% of the area.
    painter.drawText(QRectF(area.left(), area.top(), area.width(), area.height() * 0.12),
                     Qt::AlignLeft | Qt::AlignVCenter, title);
}

// The column of the same figure of the period before, or -1.
int PreviousColumn(const HistoryTable& table, int column) {
    // For example, a column named "net" pairs with one named "prev_net".
    const std::string name = "prev_" + table.Columns[static_cast<std::size_t>(column)].Name;
    for (std::size_t i = 0; i < table.Columns.size(); ++i)
        if (table.Columns[i].Name == name) return static_cast<int>(i);
    return -1;
}

void DrawTrend(QPainter& painter, const QRectF& area, const HistoryTable& table, int column) {
    // One point per period, the rows of a period (registers, articles) added;
    // beside it the same of the period before, when the answer has it.
    // A period with no figure of its own (one that only the period before
    // has) is a gap in its line, not a zero.
    struct Point {
        double Now = 0, Before = 0;
        bool HasNow = false, HasBefore = false;
    };
    const int previous = PreviousColumn(table, column);
    // The periods are ordered by their text as strings, and a row with no period falls under the
    // empty key.
    std::map<std::string, Point> byPeriod;
    for (const auto& row : table.Rows) {
        auto& point = byPeriod[row[2].value_or("")];
        const auto& now = row[static_cast<std::size_t>(column)];
        point.Now += Value(now);
        // HasNow turns true when any row of the period has the cell, even if its value is 0.
        point.HasNow = point.HasNow || now.has_value();
        if (previous < 0) continue;
        const auto& before = row[static_cast<std::size_t>(previous)];
        point.Before += Value(before);
        point.HasBefore = point.HasBefore || before.has_value();
    }
    Frame(painter, area,
          QString("Trend: %1 by period%2")
              .arg(QString::fromStdString(table.Columns[column].Name))
              .arg(previous >= 0 ? " (dashed: the period before)" : ""));
    // The margins leave 15% at the top for the title and 12% at the bottom for the period labels.
    const QRectF plot = area.adjusted(area.width() * 0.02, area.height() * 0.15,
                                      -area.width() * 0.02, -area.height() * 0.12);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    if (byPeriod.empty()) return;
    double largest = 0;
    for (const auto& [period, point] : byPeriod)
        largest = std::max({largest, std::abs(point.Now), std::abs(point.Before)});
    // A plot 600 wide with 4 periods gives a step of 200; with a single period the step is 0 and
    // its point is centred.
    const double step = byPeriod.size() > 1 ? plot.width() / double(byPeriod.size() - 1) : 0;
    auto pointOf = [&](int index, double value) {
        return QPointF(plot.left() + step * index + (step == 0 ? plot.width() / 2 : 0),
                       plot.bottom() - (largest > 0 ? plot.height() * value / largest : 0));
    };
    // The period before first, so that the period asked for is drawn over it.
    for (const bool before : {true, false}) {
        if (before && previous < 0) continue;
        const QColor colour = before ? PreviousColour : LineColour;
        QPainterPath line;
        int index = 0;
        bool joined = false;
        for (const auto& [period, point] : byPeriod) {
            const bool has = before ? point.HasBefore : point.HasNow;
            const QPointF at = pointOf(index++, before ? point.Before : point.Now);
            if (has) {
                // A period without a figure still takes its x slot (the index advances), but the
                // next present point starts a new subpath with moveTo.
                joined ? line.lineTo(at) : line.moveTo(at);
                painter.fillRect(QRectF(at.x() - 2, at.y() - 2, 4, 4), colour);
            }
            joined = has;
        }
        painter.setPen(QPen(colour, 2, before ? Qt::DashLine : Qt::SolidLine));
        painter.drawPath(line);
    }
    painter.setPen(Qt::black);
    const QRectF under(plot.left(), plot.bottom(), plot.width(), area.bottom() - plot.bottom());
    // Only the first and last periods are labelled, at the left and right under the plot.
    painter.drawText(under, Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(byPeriod.begin()->first));
    painter.drawText(under, Qt::AlignRight | Qt::AlignVCenter,
                     QString::fromStdString(byPeriod.rbegin()->first));
}

void DrawBars(QPainter& painter, const QRectF& area, const HistoryTable& table, int column) {
    std::vector<std::pair<double, QString>> bars;
    for (const auto& row : table.Rows)
        bars.emplace_back(Value(row[static_cast<std::size_t>(column)]), RowLabel(table, row));
    // stable_sort puts the largest first and keeps the answer's order among equal values.
    std::stable_sort(bars.begin(), bars.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    if (bars.size() > MostBars) bars.resize(MostBars);
    Frame(painter, area,
          QString("The largest %1 rows by %2")
              .arg(bars.size())
              .arg(QString::fromStdString(table.Columns[column].Name)));
    const QRectF plot = area.adjusted(0, area.height() * 0.15, 0, -area.height() * 0.15);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    if (bars.empty()) return;
    // A largest value of 0 or below gives bars of height 0, and negative bars are drawn at height
    // 0.
    const double largest = std::max(bars.front().first, 0.0);
    const double slot = plot.width() / double(bars.size());
    QFont font = painter.font();
    // The labels are 70% of the current size, but never below 4 points.
    font.setPointSizeF(std::max(4.0, font.pointSizeF() * 0.7));
    painter.setFont(font);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const double height =
            largest > 0 ? plot.height() * std::max(0.0, bars[i].first) / largest : 0;
        // Each bar is 70% of its slot, centred; a slot 50 wide gives a bar 35 wide that starts 7.5
        // in.
        painter.fillRect(QRectF(plot.left() + slot * double(i) + slot * 0.15,
                                plot.bottom() - height, slot * 0.7, height),
                         BarColour);
        painter.drawText(QRectF(plot.left() + slot * double(i), plot.bottom(), slot,
                                area.bottom() - plot.bottom()),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, bars[i].second);
    }
}

} // namespace

int ChartedColumn(const HistoryTable& table) {
    int first = -1;
    for (std::size_t i = 0; i < table.Columns.size(); ++i) {
        const auto& column = table.Columns[i];
        if (column.Kind != HistoryColumn::Type::Amount) continue;
        // For columns "total" then "net", both amounts, "net" is returned; "total" would be
        // returned only if neither name is found.
        if (column.Name == "net" || column.Name == "amount") return static_cast<int>(i);
        if (first < 0) first = static_cast<int>(i);
    }
    return first;
}

void DrawHistoryCharts(QPainter& painter, const QRectF& area, const HistoryTable& table) {
    const int column = ChartedColumn(table);
    painter.save();
    if (column < 0) {
        Frame(painter, area, "Nothing to chart");
    } else {
        // A 5% gap separates the trend from the bars.
        const QRectF top(area.left(), area.top(), area.width(), area.height() * 0.45);
        const QRectF bottom(area.left(), area.top() + area.height() * 0.5, area.width(),
                            area.height() * 0.5);
        DrawTrend(painter, top, table, column);
        DrawBars(painter, bottom, table, column);
    }
    painter.restore();
}

HistoryChartWidget::HistoryChartWidget(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(220);
}

void HistoryChartWidget::SetTable(const HistoryTable* table) {
    table_ = table;
    update();
}

void HistoryChartWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // With no table, the widget stays plain white; otherwise the margins are 8 pixels at the sides
    // and 4 above and below.
    if (table_) DrawHistoryCharts(painter, QRectF(rect()).adjusted(8, 4, -8, -4), *table_);
}
